/*
 * Creates the real main window for each test and takes it down again, clearing the globals that
 * one test would otherwise hand to the next. SetUp resets the dispatch state and the log before
 * the window exists, so the lines that creation logs stay for the test to read.
 */
#include "tests/win/MainWindowFixture.h"

#include "app/Application.h"
#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "base/ActivityLog.h"
#include "check/MessageList.h"
#include "tray/IconList.h"

namespace
{

void ClearMessages()
{
    // The count is read afresh each turn, as one call may take out more than one message.
    while (g_messages.GetCount() > 0)
        RemoveAccountMessages(g_messages, MessageAt(g_messages, 0)->account);
}

} // namespace

void MainWindowFixture::SetUp()
{
    g_dispatch = CDispatchState{};
    g_activityLog.Clear();
    g_instance = GetModuleHandleA(nullptr);
    RegisterMainWindowClass(g_instance); // fails harmlessly when already registered
    window = CreateMainWindow(g_instance, g_start.windowTitle);
    ASSERT_NE(window, nullptr);
}

// The icons go only after the window, which takes them out of the
// notification area as it goes.
void MainWindowFixture::TearDown()
{
    // A test may already have destroyed the window itself.
    if (IsWindow(window))
        DestroyWindow(window);
    if (HWND log = ActivityLogWindow())
        DestroyWindow(log);
    // A WM_QUIT left in the thread's queue would end a later test's message loop.
    DrainMessages();
    DeleteAllIcons();
    ClearMessages();
    g_mainWindow = nullptr;
}

void MainWindowFixture::TrayNotify(UINT id, UINT mouseMessage)
{
    SendMessageA(window, WM_TRAY_NOTIFY, id, mouseMessage);
}

bool MainWindowFixture::TimerWasRunning(UINT_PTR timer)
{
    // KillTimer succeeds only for a timer that exists.
    return KillTimer(window, timer) != FALSE;
}

void MainWindowFixture::DrainMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        ;
}
