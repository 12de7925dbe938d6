// The hidden main window: receives the notification-area callbacks, the timers
// and every command, whether from the tray menu, an icon or a second start.
#ifndef QUORBINET_APP_MAINWINDOW_H
#define QUORBINET_APP_MAINWINDOW_H

#include "base/Clock.h"

#include <windows.h>

#include <cstdint>
#include <ctime>

constexpr char kMainWindowClass[] = "Quorbinet";

// Messages of the main window, besides the icons' WM_TRAY_NOTIFY (tray/).
constexpr UINT WM_UPDATE_ICONS = WM_USER + 3;

// Timers of the main window.
constexpr UINT_PTR kClockTimer = 1;   // every second: checks by the clock, icon update
constexpr UINT_PTR kHoldTimer = 2;    // left button held on an icon
constexpr UINT_PTR kRepeatTimer = 99; // notification repeats, every minute

// State that the commands share.
struct CDispatchState
{
    UINT currentIcon = 1;
    BOOL suspended = FALSE;
    BOOL optionsOpen = FALSE;  // the options sheet or the About box is open
    BOOL accountsOpen = FALSE; // the Accounts dialog is open
    BOOL firstCheck = TRUE; // handed to every check, which clears it
    BOOL exiting = FALSE;   // the main window is being destroyed
    // A check runs; its network waits run the thread's messages, so commands
    // arrive inside it. Those that would change what the check works on are
    // refused or held until it ends.
    BOOL checking = FALSE;
    // Set to end the running check at its next network wait.
    BOOL stopCheck = FALSE;
    // Commands held until the running check has ended.
    BOOL exitAfterCheck = FALSE;
    BOOL suspendAfterCheck = FALSE;
    // How many busy scopes are open inside each other; while any is, the
    // clock starts no check.
    std::uint32_t busy = 0;
    // The minute, counted from the epoch, whose schedule the clock last
    // evaluated; -1 before the first.
    ClockSeconds clockMinute = -1;
    // After a wake from sleep: the minutes slept through, counted from the
    // epoch as clockMinute, whose due checks run as one once the clock
    // reaches resumeCheckAt; resumeCheckAt is 0 when none is pending.
    ClockSeconds sleptAfterMinute = 0;
    ClockSeconds sleptUntilMinute = 0;
    ClockSeconds resumeCheckAt = 0;
};

extern CDispatchState g_dispatch;

// Registers the window class "Quorbinet"; zero on failure.
ATOM RegisterMainWindowClass(HINSTANCE instance);

// Creates the main window, which runs the start-up sequence before it returns.
HWND CreateMainWindow(HINSTANCE instance, const char* title);

// Held around every check and every modal dialog or message box: these pump
// messages of their own, and the clock must not start a check inside them.
// While one lives, timer 1 is stopped and g_dispatch.busy counts it. Scopes
// nest: the clock runs again when the outermost ends, if it ran when that one
// began and the program is not exiting.
class CBusyScope
{
  public:
    CBusyScope();
    ~CBusyScope();
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

  private:
    bool restartsClock = false;
};

#endif
