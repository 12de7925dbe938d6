#include "app/CheckCommands.h"

#include "accounts/AccountList.h"
#include "app/MainWindow.h"
#include "app/MessagePump.h"
#include "base/ActivityLog.h"
#include "base/Clock.h"
#include "base/WindowHelpers.h"
#include "check/CheckRun.h"
#include "check/MessageList.h"
#include "envelope/Envelope.h"
#include "notify/NotificationSet.h"
#include "notify/NotifyPass.h"
#include "resources/resource.h"
#include "schedule/Schedule.h"
#include "tray/IconList.h"

namespace
{

// A check as the user sees it: the checking image on the icons of the
// account being checked, the new mail announced, the counts rebuilt when the
// check ends.
class CShownCheck : public CCheckObserver
{
  public:
    explicit CShownCheck(HWND mainWindow) : owner(mainWindow) {}

    void AccountChecking(const char* account) override { ShowCheckingForAccount(owner, account); }
    void AccountChecked(const char* account) override { UpdateForAccount(owner, account); }
    // New mail starts the repeats afresh, counted from the earliest of it.
    void AnnounceNewMail(CMessageList& messages, const CCheckProgress& check) override
    {
        if (check.foundNew)
            ResetRepeatCounters();
        NotifyNewMail(messages, 0, 0);
        if (check.foundNew)
            StartRepeatTimer(check.earliestStamp);
        else if (IsEnvelopeOpen())
            RefreshEnvelope();
    }
    void CheckEnded(const CMessageList& messages) override
    {
        std::int32_t newCount = 0;
        std::int32_t unreadCount = 0;
        CountNewAndUnread(messages, newCount, unreadCount, g_icons);
        UpdateAll(owner);
    }

  private:
    HWND owner;
};

// For its life the check runs, and its network waits answer the thread's
// messages.
class CRunningCheck
{
  public:
    CRunningCheck() { g_dispatch.checking = TRUE; }
    ~CRunningCheck() { g_dispatch.checking = FALSE; }
    CRunningCheck(const CRunningCheck&) = delete;
    CRunningCheck& operator=(const CRunningCheck&) = delete;

  private:
    const CAnsweringWaits answering;
};

// The commands that arrived during the check and waited for its end.
void RunHeldCommands(HWND window)
{
    g_dispatch.stopCheck = FALSE;
    if (g_dispatch.suspendAfterCheck)
    {
        g_dispatch.suspendAfterCheck = FALSE;
        PostMessageA(window, WM_COMMAND, IDM_SUSPEND, 0);
    }
    if (g_dispatch.exitAfterCheck)
        PostMessageA(window, WM_COMMAND, IDM_EXIT, 0);
}

// The network waits of the check run the thread's messages, so a command
// can ask for a check inside one: it is refused, as it is once the program
// is to end and while the Accounts dialog holds every account shut down.
BOOL Check(HWND window, CItemList& accounts, BOOL quiet)
{
    if (g_dispatch.checking || g_dispatch.exitAfterCheck || g_dispatch.accountsOpen)
        return FALSE;
    if (g_accounts.GetCount() == 0)
    {
        g_activityLog.Add("No accounts are set up.");
        return FALSE;
    }
    BOOL checked = FALSE;
    {
        const CRunningCheck running;
        CShownCheck shown(window);
        checked = CheckAccounts(&accounts, &g_messages, &g_dispatch.firstCheck, window, quiet,
                                RulesNeedText(g_notifications) ? TRUE : FALSE, shown);
    }
    RunHeldCommands(window);
    return checked;
}

BOOL RunCheck(HWND window, CItemList& accounts, BOOL quiet)
{
    const CBusyScope busy;
    return Check(window, accounts, quiet);
}

// An empty selection stands for all accounts.
BOOL RunCheckOfSelection(HWND window, CItemList& selection)
{
    return RunCheck(window, selection.GetCount() == 0 ? g_accounts : selection, FALSE);
}

CMailAccount* MenuAccount(const CTrayIcon& icon, unsigned position)
{
    if (icon.AllMailSystems)
        return AccountAt(g_accounts, position);
    const char* name = icon.AccountNameAt(position);
    return name != nullptr ? FindAccount(g_accounts, name) : nullptr;
}

// Timer 1 drifts: now and then no tick of a minute falls on its second 0.
// So a minute counts from its first tick within its first seconds; a minute
// whose start a long check overran is still not caught up.
constexpr int kMinuteStartSecs = 2;

bool IsMinuteBoundary(ClockSeconds now)
{
    std::tm local{};
    if (!LocalTimeOf(now, local) || local.tm_sec >= kMinuteStartSecs || now / 60 == g_dispatch.clockMinute)
        return false;
    g_dispatch.clockMinute = now / 60;
    return true;
}

void CheckStayLoggedOnMapi(HWND window)
{
    CItemList mapiAccounts;
    CollectStayLoggedOnMapi(g_accounts, mapiAccounts);
    if (mapiAccounts.GetCount() > 0)
        RunCheck(window, mapiAccounts, TRUE);
}

} // namespace

void CheckNow(HWND window)
{
    if (g_dispatch.suspended)
        return;
    const CTrayIcon* icon = FindById(g_dispatch.currentIcon);
    if (icon == nullptr)
        return;
    SetWaitCursor(TRUE);
    CItemList selection;
    icon->CollectAccounts(g_accounts, selection);
    RunCheckOfSelection(window, selection);
    SetWaitCursor(FALSE);
}

void CheckMenuAccount(HWND window, unsigned position)
{
    const CTrayIcon* icon = FindById(g_dispatch.currentIcon);
    if (icon == nullptr)
        return;
    CMailAccount* account = MenuAccount(*icon, position);
    if (account == nullptr)
        return;
    CItemList selection;
    selection.AddTail(account);
    RunCheck(window, selection, FALSE);
}

void CheckOnStartup(HWND window)
{
    if (g_schedule.CheckOnStart && Check(window, g_accounts, FALSE))
        g_activityLog.Add("Check on startup.");
}

// Gives the network a moment to come back after a wake.
constexpr ClockSeconds kResumeCheckDelaySecs = 10;

void ResumeFromSleep(ClockSeconds now)
{
    // A check under way holds its session; its waits fail by themselves.
    if (!g_dispatch.checking)
    {
        for (std::uint32_t i = 0; i < g_accounts.GetCount(); ++i)
        {
            if (CMailAccount* account = AccountAt(g_accounts, i))
                account->Disconnect();
        }
    }
    const ClockSeconds minute = now / 60;
    if (g_dispatch.clockMinute < 0 || minute <= g_dispatch.clockMinute)
        return;
    if (g_dispatch.resumeCheckAt == 0)
        g_dispatch.sleptAfterMinute = g_dispatch.clockMinute;
    g_dispatch.sleptUntilMinute = minute;
    g_dispatch.resumeCheckAt = now + kResumeCheckDelaySecs;
    // The minutes slept through are the pending check's.
    g_dispatch.clockMinute = minute;
}

namespace
{
bool RunResumeCheck(HWND window, ClockSeconds now)
{
    if (g_dispatch.resumeCheckAt == 0 || now < g_dispatch.resumeCheckAt)
        return false;
    g_dispatch.resumeCheckAt = 0;
    CItemList selection;
    if (!g_schedule.CollectDueBetween(g_dispatch.sleptAfterMinute, g_dispatch.sleptUntilMinute, selection,
                                      g_accounts))
        return false;
    RunCheck(window, selection, FALSE);
    return true;
}
} // namespace

void CheckByClock(HWND window, ClockSeconds now)
{
    if (g_dispatch.suspended || g_dispatch.busy != 0 || RunResumeCheck(window, now) || !IsMinuteBoundary(now))
        return;
    CItemList selection;
    if (g_schedule.CollectDue(now, selection, g_accounts))
        RunCheck(window, selection, FALSE);
    else
        CheckStayLoggedOnMapi(window);
}
