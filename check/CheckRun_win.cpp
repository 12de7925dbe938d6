#include "check/CheckRun.h"

#include "accounts/AccountList.h"
#include "accounts/DialComponent.h"
#include "accounts/DialUp.h"
#include "accounts/MailAccount.h"
#include "base/ActivityLog.h"
#include "base/NetworkWait.h"
#include "check/MessageList.h"
#include "settings/GlobalSettings.h"

#include <objbase.h>

#include <cstdio>

namespace
{

constexpr char kStayedConnectedReason[] = "you chose to stay connected on a previous dialup connection.";
constexpr char kOtherConnectionReason[] = "a different dialup connection was already in use.";

// The dial-up connection as one account of the check leaves it to the next.
struct CConnection
{
    // Made or found up by an earlier account.
    BOOL connected = FALSE;
    // This check dialled it, so it hangs it up.
    BOOL dialledHere = FALSE;
    // The user chose to keep it up after an earlier account.
    BOOL stayedConnected = FALSE;
    // The last account whose mailbox was asked for; a hang-up goes through it.
    CMailAccount* lastAccount = nullptr;
};

struct CCheck
{
    CMessageList& messages;
    HWND owner;
    CCheckObserver& observer;
    CCheckProgress progress;
    CConnection connection;
};

// COM for the length of the check, nested in the program's own initialisation.
class CComForCheck
{
  public:
    CComForCheck() : initialised(SUCCEEDED(CoInitialize(nullptr))) {}
    ~CComForCheck()
    {
        if (initialised)
            CoUninitialize();
    }
    CComForCheck(const CComForCheck&) = delete;
    CComForCheck& operator=(const CComForCheck&) = delete;

  private:
    bool initialised;
};

void LogCheckingFor(const char* name)
{
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line, "Checking for mail on %s", name);
    g_activityLog.Add(line);
}

void LogUnableToCheck(const char* name, const char* reason)
{
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line, "Unable to check for mail on %s because %s", name, reason);
    g_activityLog.Add(line);
}

void TellDialComponentCheckStarts()
{
    if (IKvRas* component = CreatedDialComponent())
        component->OnCheckStart();
}

void FailAccount(CMailAccount& account, CCheck& check)
{
    check.progress.success = false;
    AccountsFailedInLastCheck().emplace_back(account.Name);
    check.observer.AccountChecked(account.Name);
}

// Brings up the connection the account needs: hangs up one that this check
// dialled for another entry, refuses to drop one it did not dial, and dials.
// False when the account is not to be checked.
bool PrepareConnection(CMailAccount& account, CCheck& check)
{
    CConnection& connection = check.connection;
    BOOL needsDial = FALSE;
    BOOL alreadyUp = FALSE;
    account.GetConnectionState(&needsDial, &alreadyUp);
    const BOOL ownDown = !alreadyUp;
    if (alreadyUp)
        needsDial = FALSE;
    if (connection.connected && ownDown && connection.dialledHere && connection.lastAccount != nullptr)
    {
        connection.lastAccount->HangUp();
        connection.connected = FALSE;
    }
    if (connection.connected && ownDown)
    {
        LogUnableToCheck(account.Name,
                         connection.stayedConnected ? kStayedConnectedReason : kOtherConnectionReason);
        check.observer.AccountChecked(account.Name);
        return false;
    }
    if (!needsDial)
        return true;
    connection.connected = alreadyUp;
    if (account.Dial(&connection.connected, &connection.dialledHere, FALSE) && connection.connected)
        return true;
    g_activityLog.Add("No check.");
    FailAccount(account, check);
    return false;
}

// However a server behaves, one account's mailbox is done with this many
// time-outs after it was asked for: each wait is bounded by one time-out, but
// a server that answers slowly or without end would hold the check for ever.
constexpr unsigned kAccountDeadlineTimeouts = 10;

// True when the account's mailbox was read to its end; newInAccount is the
// number of messages it counted as new.
bool ReadAccount(CMailAccount& account, CCheck& check, std::int32_t& newInAccount)
{
    const CNetworkDeadline deadline(g_settings.SocketTimeoutSecs * kAccountDeadlineTimeouts);
    CMailbox* mailbox = account.OpenMailbox(check.owner, check.progress.quiet);
    if (mailbox == nullptr)
    {
        FailAccount(account, check);
        return false;
    }
    bool completed = false;
    newInAccount = ReadMailbox(*mailbox, account, check.messages, check.progress, completed);
    if (!completed)
    {
        // A session that failed half-way is in no known state, and one that
        // the server dropped would fail every command that reused it.
        account.Disconnect();
        AccountsFailedInLastCheck().emplace_back(account.Name);
        return false;
    }
    LogAccountNewCount(check.messages, account, check.progress);
    check.observer.AccountChecked(account.Name);
    account.CloseMailbox();
    return true;
}

// After an account read over a connection this check dialled: the user may
// keep it up, and then no later account of the check drops it.
void OfferToStayConnected(CMailAccount& account, CCheck& check, std::int32_t newInAccount)
{
    CConnection& connection = check.connection;
    if (connection.stayedConnected || !connection.dialledHere)
        return;
    const CDialSettings& dial = *account.GetDialSettings();
    if (AskStayConnected(check.owner, newInAccount, dial.StayConnectedOption, dial.StayConnectedPromptSecs,
                         dial.RasEntry))
    {
        connection.dialledHere = FALSE;
        connection.stayedConnected = TRUE;
    }
}

void CheckAccount(CMailAccount& account, CCheck& check)
{
    check.observer.AccountChecking(account.Name);
    if (!check.progress.quiet)
    {
        LogCheckingFor(account.Name);
        if (!PrepareConnection(account, check))
            return;
    }
    check.connection.lastAccount = &account;
    std::int32_t newInAccount = 0;
    if (ReadAccount(account, check, newInAccount) && !check.progress.quiet)
        OfferToStayConnected(account, check, newInAccount);
}

void CheckEveryAccount(const CItemList& accounts, std::uint32_t count, CCheck& check)
{
    // A stopped check leaves the accounts after the one it stopped in.
    for (std::uint32_t i = 0; i < count && !AreWaitsAbandoned(); ++i)
    {
        if (CMailAccount* account = AccountAt(accounts, i))
            CheckAccount(*account, check);
    }
    if (check.progress.quiet && check.progress.foundNew)
        g_activityLog.Add("Local MAPI check found new mail");
    const CConnection& connection = check.connection;
    if (connection.connected && connection.dialledHere && connection.lastAccount != nullptr)
        connection.lastAccount->HangUp();
}

void ReportTotal(const CMessageList& messages, const CCheckProgress& progress)
{
    std::int32_t newCount = 0;
    std::int32_t unreadCount = 0;
    CountNewAndUnread(messages, newCount, unreadCount);
    if (!progress.success)
        return;
    if (!progress.quiet)
    {
        char line[sizeof CLogEntry::text];
        std::snprintf(line, sizeof line, "Check completed. Total New mail count now %d.",
                      static_cast<int>(newCount));
        g_activityLog.Add(line);
    }
    g_activityLog.errorFlag = 0;
}

} // namespace

BOOL CheckAccounts(CItemList* accounts, CMessageList* messages, BOOL* firstCheck, HWND owner, BOOL quiet,
                   BOOL needsText, CCheckObserver& observer)
{
    if (accounts == nullptr || messages == nullptr)
        return FALSE;
    CCheck check{*messages, owner, observer, {}, {}};
    check.progress.needsText = needsText != FALSE;
    check.progress.quiet = quiet != FALSE;
    check.progress.firstCheck = firstCheck != nullptr && *firstCheck;
    const std::uint32_t count = accounts->GetCount();
    SortAccountsByDialEntry(*accounts);
    AccountsFailedInLastCheck().clear();
    {
        const CComForCheck com;
        TellDialComponentCheckStarts();
        CheckEveryAccount(*accounts, count, check);
        observer.AnnounceNewMail(*messages, check.progress);
    }
    ReportTotal(*messages, check.progress);
    observer.CheckEnded(*messages);
    if (firstCheck != nullptr)
        *firstCheck = FALSE;
    return check.progress.success ? TRUE : FALSE;
}
