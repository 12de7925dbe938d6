// The check run: one check of a list of accounts, one account after the
// other, that brings the message list up to date with their mailboxes.
//
// Reading an opened mailbox into the message list is portable; CheckAccounts,
// which dials, opens and closes the mailboxes, exists in the Windows build
// only. What the user sees of a check (the icons, the notifications) is the
// caller's: the check tells it through a CCheckObserver.
#ifndef QUORBINET_CHECK_CHECKRUN_H
#define QUORBINET_CHECK_CHECKRUN_H

#include "protocols/HeaderDate.h"
#include "settings/ItemList.h"

#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

class CMailAccount;
class CMailbox;
class CMessageList;

// The names of the accounts whose check failed in the last check run, in the
// order they were checked; emptied when a run starts.
std::vector<std::string>& AccountsFailedInLastCheck();

// The most lines of a message's text that the check reads.
constexpr int kCheckTextLines = 16384;

// What one check carries from one account to the next.
struct CCheckProgress
{
    // Whether a notification rule needs the messages' texts.
    bool needsText = false;
    // The local check of the clock: almost nothing logged, records met again
    // keep their state.
    bool quiet = false;
    // While set, a new record's received is the message's own date.
    bool firstCheck = false;
    // Cleared by every account whose check fails before its end.
    bool success = true;
    // Set when a record was created new.
    bool foundNew = false;
    // Local time "%Y/%m/%d %H:%M:%S" when the first mailbox of the check was
    // read; empty until then.
    char checkTime[kTimeStampSize] = {};
    // The smallest received of the records created by this check; empty
    // while none was.
    char earliestStamp[kTimeStampSize] = {};
};

// Reads the opened mailbox of account into messages: takes the check time
// when it is the first, marks the account's records unseen, then for every
// message that the mailbox counts as unread creates a record when there is
// none yet and otherwise revisits it. Returns the number of messages counted
// as new on the way, for the stay-connected prompt.
//
// A socket or protocol exception of the mailbox ends the reading: its text
// goes to the activity log as an info line and the success flag is cleared.
// The records met so far keep their new states, those not met take back the
// states they had before, so that nothing the reading did not reach counts as
// gone. completed tells the two endings apart.
std::int32_t ReadMailbox(CMailbox& mailbox, const CMailAccount& account, CMessageList& messages,
                         CCheckProgress& check, bool& completed);

// After a completed reading: "New mail count now %d." with the account's new
// count, unless quiet.
void LogAccountNewCount(const CMessageList& messages, const CMailAccount& account,
                        const CCheckProgress& check);

// What a check tells its caller while it runs, all on the calling thread.
class CCheckObserver
{
  public:
    virtual ~CCheckObserver() = default;
    // The check of the account begins.
    virtual void AccountChecking(const char* account) = 0;
    // The check of the account is over and its counts may have changed; not
    // told for an account whose reading failed half-way.
    virtual void AccountChecked(const char* account) = 0;
    // Every account has been read: the new mail is to be announced, and the
    // records still unseen, whose messages left their servers, dropped.
    virtual void AnnounceNewMail(CMessageList& messages, const CCheckProgress& check) = 0;
    // The check is over: the counts over the whole list are to be rebuilt,
    // and everything shown of them brought up to date.
    virtual void CheckEnded(const CMessageList& messages) = 0;
};

#ifdef _WIN32
// Checks the accounts (null entries are skipped) in the order of their dial-up
// entries, to which it sorts the list in place. Returns nonzero when every
// account's check ran to its end; 0 at once, doing nothing, when either list
// is missing. Clears *firstCheck when it ends. owner owns the dialogs it shows.
// needsText, the caller's answer to whether a notification rule looks at the
// messages' texts, makes it fetch the text of every new message.
BOOL CheckAccounts(CItemList* accounts, CMessageList* messages, BOOL* firstCheck, HWND owner, BOOL quiet,
                   BOOL needsText, CCheckObserver& observer);
#endif

#endif
