// A stand-in for the user's mail program: writes its command line and its
// working directory, one a line, to "started.txt" in that directory. The file
// is written under another name and renamed, so a reader never sees half of it.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char directory[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof directory, directory);
    std::FILE* file = std::fopen("started.tmp", "wb");
    if (file == nullptr)
        return 1;
    std::fprintf(file, "%s\n%s\n", GetCommandLineA(), directory);
    std::fclose(file);
    return MoveFileA("started.tmp", "started.txt") ? 0 : 1;
}
