// Start of the process: one running copy per settings profile. A second start
// of the same profile hands its command to the running copy and ends.
#include "accounts/DialComponent.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/MessagePump.h"
#include "base/ActivityLog.h"

#include <commctrl.h>
#include <objbase.h>

namespace
{

void ForwardToRunningCopy(HWND runningCopy)
{
    // Done by the new process, which the user has just started and which may therefore pass the
    // foreground on.
    SetForegroundWindow(runningCopy);
    if (g_start.startCommand == StartActivate)
        MessageBoxA(runningCopy, "Activating previously running copy of Quorbinet.", kProgramCaption,
                    MB_OK | MB_ICONINFORMATION);
    // Posted, not sent, so this process can end without waiting for the command to be carried out.
    PostMessageA(runningCopy, WM_COMMAND, CommandForStart(g_start.startCommand), 0);
}

void RunMessageLoop()
{
    MSG message;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error; testing for more than 0 ends the loop
    // on both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        DispatchThreadMessage(message);
    }
}

void RunNewCopy()
{
    InitCommonControls();
    UseDialUpSystem(&WindowsDialUp());
    if (RegisterMainWindowClass(g_instance) == 0)
        return;
    HWND window = CreateMainWindow(g_instance, g_start.windowTitle);
    if (window == nullptr)
        return;
    ShowWindow(window, SW_HIDE);
    RunMessageLoop();
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    g_instance = instance;
    g_start = ParseCommandLine(commandLine);
    CoInitialize(nullptr);

    if (HWND runningCopy = FindWindowA(kMainWindowClass, g_start.windowTitle))
        ForwardToRunningCopy(runningCopy);
    else if (g_start.startCommand != StartActivate)
        MessageBoxA(nullptr, "Running copy of Quorbinet not found.", kProgramCaption,
                    MB_OK | MB_ICONINFORMATION);
    else
        RunNewCopy();

    // Reached on all three paths above. The dial component is released first, while COM is still
    // initialised on this thread.
    ReleaseDialComponent();
    CoUninitialize();
    return 0;
}
