// A stand-in for a program that a notification starts, and, named
// notepad.exe, for the print program: writes its arguments as the C runtime
// splits them, one "arg=" line each, and for "/p FILE" the file's content,
// to the file that QUORBINET_STUB_RECORD names, then its process id. The
// record is written under another name and renamed, so a reader never sees
// half of it. With QUORBINET_STUB_LINGER set it then waits to be ended, as a
// print program without a printer does.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::string FileContent(const char* path)
{
    std::string content;
    if (std::FILE* file = std::fopen(path, "rb"))
    {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            content.append(buffer, got);
        std::fclose(file);
    }
    return content;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const char* record = std::getenv("QUORBINET_STUB_RECORD");
    if (record == nullptr)
        return 1;
    std::string text;
    for (int i = 1; i < __argc; ++i)
        text += std::string("arg=") + __argv[i] + "\n";
    if (__argc == 3 && std::strcmp(__argv[1], "/p") == 0)
        text += "file=" + FileContent(__argv[2]) + "\n";
    text += "pid=" + std::to_string(GetCurrentProcessId()) + "\n";
    const std::string partial = std::string(record) + ".tmp";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
        return 1;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    if (!MoveFileExA(partial.c_str(), record, MOVEFILE_REPLACE_EXISTING))
        return 1;
    if (std::getenv("QUORBINET_STUB_LINGER") != nullptr)
        Sleep(INFINITE);
    return 0;
}
