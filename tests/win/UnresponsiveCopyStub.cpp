// A stand-in for a copy of Quorbinet that no longer answers: a window of the
// program's class, titled by the command line, that ignores every command. It
// ends by itself after a minute, so that it never outlives a test.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "Quorbinet";
    if (RegisterClassA(&windowClass) == 0 ||
        CreateWindowExA(0, "Quorbinet", commandLine, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                        instance, nullptr) == nullptr)
        return 2;
    SetTimer(nullptr, 0, 60000, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER)
        DispatchMessageA(&message);
    return 0;
}
