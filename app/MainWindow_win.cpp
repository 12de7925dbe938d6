#include "app/MainWindow.h"

#include "accounts/AccountList.h"
#include "accounts/AccountProperties.h"
#include "accounts/MailProgram.h"
#include "accounts/SmtpSending.h"
#include "app/AboutBox.h"
#include "app/Application.h"
#include "app/CheckCommands.h"
#include "app/FirstRun.h"
#include "app/LogWindow.h"
#include "app/PopupMenu.h"
#include "app/ProfileSettings.h"
#include "app/ProgramNotifications.h"
#include "app/TrayMenu.h"
#include "base/ActivityLog.h"
#include "base/Clock.h"
#include "base/Help.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "check/MessageList.h"
#include "envelope/ComposeDialog.h"
#include "envelope/Envelope.h"
#include "envelope/EnvelopeOptions.h"
#include "import/SystemImport.h"
#include "notify/NotificationSet.h"
#include "notify/NotifyPass.h"
#include "options/AccountsDialog.h"
#include "options/OptionsSheet.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "tray/IconList.h"

#include <memory>
#include <vector>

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

// The envelope's modal dialogs and message boxes nest like the main
// window's, so one stack of scopes serves both.
std::vector<std::unique_ptr<CBusyScope>> g_envelopeScopes;

void ShowEnvelopeCommands(HWND owner, int x, int y)
{
    ShowPopupMenu(owner, POPUP_ENVELOPE_COMMANDS, 0, x, y,
                  TPM_CENTERALIGN | TPM_VCENTERALIGN | TPM_RIGHTBUTTON, nullptr);
}

void ConnectEnvelope()
{
    CEnvelopeProgram program;
    program.saveNotifications = SaveNotificationSettings;
    program.showCommandsMenu = ShowEnvelopeCommands;
    program.beginModal = [] { g_envelopeScopes.push_back(std::make_unique<CBusyScope>()); };
    program.endModal = [] { g_envelopeScopes.pop_back(); };
    program.isChecking = [] { return g_dispatch.checking != FALSE; };
    SetEnvelopeProgram(program);
}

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
    SetAccountPropertiesSheet(ShowAccountProperties);
    AttachNotifications();
    ConnectEnvelope();
    SetSendingView(&ComposeDialogView());
    SetWaitCursor(TRUE);
    LoadAccountList(g_start.settingsKey);
    LoadProfileSettings();
    g_activityLog.Add("Quorbinet started.");
    CreateDefaultIconWhenNone();
    InitialiseAccounts(g_accounts);
    // After the accounts are initialised, so that each is initialised once:
    // the set-up initialises what it adds, and its Accounts dialog shuts
    // every account down and initialises it again.
    if (g_accounts.GetCount() == 0)
        RunFirstRunSetUp(window);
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
    DetachNotifications();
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

void ShowHelpTopics(HWND window)
{
    const CBusyScope busy;
    if (!ShowHelpContents(window))
        MessageBoxA(GetFocus(), "Unable to activate help", kProgramCaption, MB_OK | MB_ICONERROR);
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

// The user writes a new message in the compose dialog of the current icon's
// default account, behind its Run/Compose password; without a default
// account nothing happens.
void ComposeMessageOfCurrentIcon(HWND window)
{
    if (g_dispatch.suspended)
        return;
    CTrayIcon* icon = FindById(g_dispatch.currentIcon);
    if (icon == nullptr)
        return;
    const CBusyScope busy;
    if (!icon->ConfirmRunCompose(window))
        return;
    SetWaitCursor(TRUE);
    if (CMailAccount* account = icon->GetDefaultAccount(g_accounts))
        account->SendMail(window, "", "", "", 0);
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
    program.openSettings = OpenProfileSettings;
    program.envelopeOptions = ShowEnvelopeOptions;
    ShowOptionsSheet(window, program);
}

// The Accounts dialog shuts every account down, which a running check must
// not meet. The list is saved once the dialog has closed, unless the program
// exited meanwhile and saved it already.
void ShowAccountsOfCurrentIcon(HWND window)
{
    SetWaitCursor(TRUE);
    if (!g_dispatch.accountsOpen && !g_dispatch.checking)
    {
        const CBusyScope busy;
        g_dispatch.accountsOpen = TRUE;
        RestoreById(window, g_dispatch.currentIcon);
        CTrayIcon* icon = FindById(g_dispatch.currentIcon);
        if (icon != nullptr && icon->ConfirmOptionsAccounts(window))
        {
            ShowAccountsDialog(window);
            if (!g_dispatch.exiting)
                SaveAccountList(g_start.settingsKey);
        }
        g_dispatch.accountsOpen = FALSE;
    }
    SetWaitCursor(FALSE);
}

// A pass inside a check's network wait would take the records that the
// check has not met yet for gone.
void RunNotificationPass(HWND window, int again, int repeat)
{
    if (g_dispatch.checking)
        return;
    const CBusyScope busy;
    NotifyNewMail(g_messages, again, repeat);
    UpdateAll(window);
}

void NotifyAgain(HWND window)
{
    if (!g_dispatch.suspended)
        RunNotificationPass(window, 1, 0);
}

// A tick already queued when the timer was stopped is not a repeat.
void OnRepeatTick(HWND window)
{
    if (g_notifications.repeatTimerRunning && !g_dispatch.checking && RepeatTick() != 0)
        RunNotificationPass(window, 0, 1);
}

// Only with new mail; the open window is left as it is.
void ShowEnvelopeInformation(HWND window)
{
    if (g_dispatch.suspended)
        return;
    std::int32_t newCount = 0;
    std::int32_t unreadCount = 0;
    CountNewAndUnread(g_messages, newCount, unreadCount);
    if (IsEnvelopeOpen())
        return;
    if (newCount > 0)
    {
        const CBusyScope busy;
        ShowEnvelope(window);
    }
    else
        MessageBeep(MB_OK);
}

// Returns false for a command the window does not know.
bool OnCommand(HWND window, UINT command)
{
    switch (command)
    {
    case IDM_RUN_MAIL_PROGRAM:
        RunMailProgramOfCurrentIcon(window);
        return true;
    case IDM_COMPOSE_MESSAGE:
        ComposeMessageOfCurrentIcon(window);
        return true;
    case IDM_OPTIONS:
        WithOptionsOpen(g_dispatch.checking, [window] { ShowOptionsOfCurrentIcon(window); });
        return true;
    case IDM_ACCOUNTS:
        ShowAccountsOfCurrentIcon(window);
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
    case IDM_NOTIFY_AGAIN:
        NotifyAgain(window);
        return true;
    case IDM_ENVELOPE_INFORMATION:
        ShowEnvelopeInformation(window);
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
    case kRepeatTimer:
        OnRepeatTick(window);
        break;
    default:
        break;
    }
}

void OnTrayLeftButton(HWND window)
{
    Acknowledge(1);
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
    Acknowledge(1);
    UpdateById(window, icon);
    ShowTrayMenu(window, icon);
}

// The envelope's close clicks as no icon: that click acknowledges the mail
// but keeps the current icon, which the commands of a second start work on.
void OnTrayNotify(HWND window, UINT icon, UINT mouseMessage)
{
    if (icon != kNoTrayIcon)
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
