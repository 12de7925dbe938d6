#include "app/MainWindow.h"

#include "accounts/AccountList.h"
#include "accounts/MailProgram.h"
#include "app/AboutBox.h"
#include "app/Application.h"
#include "app/CheckCommands.h"
#include "app/LogWindow.h"
#include "app/ProfileSettings.h"
#include "app/TrayMenu.h"
#include "base/ActivityLog.h"
#include "base/Clock.h"
#include "base/Help.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "check/MessageList.h"
#include "import/SystemImport.h"
#include "options/OptionsSheet.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "tray/IconList.h"

CDispatchState g_dispatch;

namespace
{

constexpr UINT kClockPeriodMs = 1000;
constexpr UINT kHoldPeriodMs = 1000;

void StartClock()
{
    SetTimer(g_mainWindow, kClockTimer, kClockPeriodMs, nullptr);
}

// What the icons show of the program.
class CProgramState : public CTrayProgramView
{
  public:
    bool IsSuspended() const override { return g_dispatch.suspended != FALSE; }
    const char* MailboxLabel() const override { return g_start.mailboxLabel; }
};

const CProgramState g_programState;

// Set when the start-up sequence has run to its end. One that failed may
// have loaded only part of the accounts: saving them would lose the rest.
bool g_startedUp = false;

void CreateDefaultIconWhenNone()
{
    if (g_icons.GetCount() == 0)
        CreateDefaultIcon();
}

// From here on the icons are in the notification area.
void ShowIcons(HWND window)
{
    RepairDefaultAccounts(g_accounts);
    UpdateAll(window);
}

void OnCreate(HWND window)
{
    g_mainWindow = window;
    g_startedUp = false;
    AttachLogWindow();
    SetTrayProgramView(&g_programState);
    SetMailProgramSettings(&SystemMailProgramSettings());
    SetWaitCursor(TRUE);
    LoadAccountList(g_start.settingsKey);
    LoadProfileSettings();
    g_activityLog.Add("Quorbinet started.");
    CreateDefaultIconWhenNone();
    InitialiseAccounts(g_accounts);
    ShowIcons(window);
    CheckOnStartup(window);
    StartClock();
    SetWaitCursor(FALSE);
    g_startedUp = true;
}

// However the shutdown ends, the message loop ends after it: without its
// main window the process would wait for messages for ever.
class CQuitWhenDone
{
  public:
    CQuitWhenDone() = default;
    CQuitWhenDone(const CQuitWhenDone&) = delete;
    CQuitWhenDone& operator=(const CQuitWhenDone&) = delete;
    ~CQuitWhenDone()
    {
        g_dispatch.exiting = TRUE;
        PostQuitMessage(0);
    }
};

void OnDestroy(HWND window)
{
    const CQuitWhenDone quit;
    KillTimer(window, kClockTimer);
    CloseHelp(window);
    RemoveAllFromTray(window);
    ShutdownAccounts(g_accounts);
    if (g_startedUp)
        SaveAccountList(g_start.settingsKey);
    DeleteAccounts(g_accounts);
}

void OnPaint(HWND window)
{
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

void ToggleSuspend()
{
    g_dispatch.suspended = !g_dispatch.suspended;
    if (g_dispatch.suspended)
    {
        ShutdownAccounts(g_accounts);
        g_activityLog.Add("Quorbinet suspended.");
    }
    else
    {
        InitialiseAccounts(g_accounts);
        g_activityLog.Add("Quorbinet un-suspended.");
    }
}

// Inside a check, the accounts stay until it has ended: the check stops at
// its next wait and the command follows.
void HoldUntilCheckEnds(BOOL& held)
{
    held = TRUE;
    g_dispatch.stopCheck = TRUE;
}

void Suspend()
{
    if (g_dispatch.checking)
        HoldUntilCheckEnds(g_dispatch.suspendAfterCheck);
    else
        ToggleSuspend();
}

void Exit(HWND window)
{
    if (g_dispatch.checking)
        HoldUntilCheckEnds(g_dispatch.exitAfterCheck);
    else
        DestroyWindow(window);
}

// Options and About share one flag: the tray menu grays both while either is
// open. blocked: another reason not to open the dialog now.
template <typename ShowDialog> void WithOptionsOpen(BOOL blocked, ShowDialog show)
{
    SetWaitCursor(TRUE);
    if (!g_dispatch.optionsOpen && !blocked)
    {
        const CBusyScope busy;
        g_dispatch.optionsOpen = TRUE;
        show();
        g_dispatch.optionsOpen = FALSE;
    }
    SetWaitCursor(FALSE);
}

// When the contents cannot open, the help module says so in a message box.
void ShowHelpTopics(HWND window)
{
    const CBusyScope busy;
    ShowHelpContents(window);
}

// The password prompt and the message box are modal, and the mail program
// may take its time to start.
void RunMailProgramOfCurrentIcon(HWND window)
{
    const CBusyScope busy;
    SetWaitCursor(TRUE);
    CTrayIcon* icon = FindById(g_dispatch.currentIcon);
    if (icon != nullptr && icon->ConfirmRunCompose(window))
    {
        if (CMailAccount* account = icon->GetDefaultAccount(g_accounts))
            RunMailProgram(*account);
        else
            MessageBoxA(window, "No default account set for this icon", kProgramCaption,
                        MB_OK | MB_ICONERROR);
    }
    SetWaitCursor(FALSE);
}

// The current icon's Accounts/Options password guards the sheet; a hidden
// icon comes back to the notification area first.
void ShowOptionsOfCurrentIcon(HWND window)
{
    RestoreById(window, g_dispatch.currentIcon);
    CTrayIcon* icon = FindById(g_dispatch.currentIcon);
    if (icon == nullptr || !icon->ConfirmOptionsAccounts(window))
        return;
    COptionsProgram program;
    program.mailboxLabel = g_start.mailboxLabel;
    program.saveSettings = SaveProfileSettings;
    ShowOptionsSheet(window, program);
}

// Returns false for a command the window does not know.
bool OnCommand(HWND window, UINT command)
{
    switch (command)
    {
    case IDM_RUN_MAIL_PROGRAM:
        RunMailProgramOfCurrentIcon(window);
        return true;
    case IDM_OPTIONS:
        WithOptionsOpen(g_dispatch.checking, [window] { ShowOptionsOfCurrentIcon(window); });
        return true;
    case IDM_ABOUT:
        WithOptionsOpen(g_dispatch.accountsOpen || g_dispatch.checking, [window] { ShowAboutBox(window); });
        return true;
    case IDM_SUSPEND:
        Suspend();
        return true;
    case IDM_VIEW_LOG:
        ShowLogWindow(GetDesktopWindow());
        return true;
    case IDM_HELP_TOPICS:
        ShowHelpTopics(window);
        return true;
    case IDM_EXIT:
        Exit(window);
        return true;
    case IDM_CHECK_NOW:
        CheckNow(window);
        return true;
    default:
        if (command < kCheckAccountCommandBase)
            return false;
        CheckMenuAccount(window, command - kCheckAccountCommandBase);
        return true;
    }
}

void OnClockTick(HWND window)
{
    CheckByClock(window, ClockNow());
    UpdateAll(window);
    ToggleBlinkAll();
}

void OnTimer(HWND window, UINT_PTR timer)
{
    switch (timer)
    {
    case kClockTimer:
        OnClockTick(window);
        break;
    case kHoldTimer:
        KillTimer(window, kHoldTimer);
        SendMessageA(window, WM_COMMAND, IDM_ENVELOPE_INFORMATION, 0);
        break;
    default:
        break;
    }
}

// A click on any icon: every icon stops blinking, the repeats stop and the
// new messages count as announced.
void AcknowledgeNewMail(HWND window)
{
    SetAcknowledgedAll(1);
    KillTimer(window, kRepeatTimer);
    AcknowledgeNew(g_messages);
}

void OnTrayLeftButton(HWND window)
{
    AcknowledgeNewMail(window);
    UpdateAll(window);
    SetTimer(window, kHoldTimer, kHoldPeriodMs, nullptr);
}

bool IsKeyHeld(int key)
{
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

void OnTrayDoubleClick(HWND window)
{
    const CTrayIcon* icon = FindById(g_dispatch.currentIcon);
    if (icon == nullptr)
        return;
    const unsigned command = icon->GetMouseCommand(IsKeyHeld(VK_SHIFT), IsKeyHeld(VK_CONTROL));
    SendMessageA(window, WM_COMMAND, command, 0);
}

void OnTrayRightButton(HWND window, UINT icon)
{
    AcknowledgeNewMail(window);
    UpdateById(window, icon);
    ShowTrayMenu(window, icon);
}

void OnTrayNotify(HWND window, UINT icon, UINT mouseMessage)
{
    g_dispatch.currentIcon = icon;
    switch (mouseMessage)
    {
    case WM_LBUTTONDOWN:
        OnTrayLeftButton(window);
        break;
    case WM_LBUTTONUP:
        KillTimer(window, kHoldTimer);
        break;
    case WM_LBUTTONDBLCLK:
        OnTrayDoubleClick(window);
        break;
    case WM_RBUTTONDOWN:
        OnTrayRightButton(window, icon);
        break;
    default:
        break;
    }
}

// Broadcast by the shell when its taskbar starts again, having lost every icon.
UINT TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_CLOSE:
        Exit(window);
        return 0;
    case WM_DESTROY:
        OnDestroy(window);
        return 0;
    case WM_COMMAND:
        if (OnCommand(window, LOWORD(wParam)))
            return 0;
        break;
    case WM_TIMER:
        OnTimer(window, wParam);
        return 0;
    case WM_TRAY_NOTIFY:
        OnTrayNotify(window, static_cast<UINT>(wParam), static_cast<UINT>(lParam));
        return 0;
    case WM_UPDATE_ICONS:
        UpdateAll(window);
        return 0;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMRESUMEAUTOMATIC)
            ResumeFromSleep(ClockNow());
        return TRUE;
    default:
        if (message != 0 && message == TaskbarCreatedMessage())
        {
            RestoreAfterShellRestart(window);
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

ATOM RegisterMainWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = GuardedWindowProc<MainWindowProc>;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIL_NORMAL));
    windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PROGRAM_SMALL));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassExA(&windowClass);
}

HWND CreateMainWindow(HINSTANCE instance, const char* title)
{
    return CreateWindowExA(0, kMainWindowClass, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

CBusyScope::CBusyScope()
{
    if (g_dispatch.busy++ == 0)
        restartsClock = KillTimer(g_mainWindow, kClockTimer) != FALSE;
}

CBusyScope::~CBusyScope()
{
    if (--g_dispatch.busy == 0 && restartsClock && !g_dispatch.exiting)
        StartClock();
}
