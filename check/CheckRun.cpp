/*
 * Brings one account's records in the message list up to date with its opened mailbox. ReadMailbox
 * marks the account's records unseen, then WalkHeaders pulls one header at a time and either
 * creates a record or revisits the one already in the list. CCheckProgress passes through these
 * steps and gathers what outlasts the account, while the new count travels by reference and so
 * survives an exception. A socket or protocol exception leads to EndReading, which has the unmet
 * records restored.
 */
#include "check/CheckRun.h"

#include "accounts/MailAccount.h"
#include "base/ActivityLog.h"
#include "base/Clock.h"
#include "base/TextHelpers.h"
#include "check/MessageList.h"
#include "protocols/Mailbox.h"
#include "protocols/MessageException.h"
#include "protocols/SocketException.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

namespace
{

constexpr char kOutOfMemoryWhileChecking[] =
    "Out of memory while checking for new messages. You may not be notified of some new messages.Make sure "
    "you don't have too many unread messages, or close other applications to free up memory.";

// One message as the mailbox hands it out, in the buffers it asks for.
struct CHeader
{
    char uid[kUidSize];
    char author[kAuthorSize];
    char subject[kSubjectSize];
    char date[kDateSize];
    int size;
};

} // namespace

std::vector<std::string>& AccountsFailedInLastCheck()
{
    static std::vector<std::string> failed;
    return failed;
}

namespace
{
void TakeCheckTime(CCheckProgress& check)
{
    // The first mailbox fixes the time and later accounts reuse it, so each check needs a fresh
    // CCheckProgress.
    if (check.checkTime[0] != '\0')
        return;
    std::tm local{};
    if (!LocalTimeOf(ClockNow(), local) ||
        std::strftime(check.checkTime, sizeof check.checkTime, "%Y/%m/%d %H:%M:%S", &local) == 0)
        CopyText(check.checkTime, kNoTimeStamp, sizeof check.checkTime);
}

void NoteEarliest(CCheckProgress& check, const char* received)
{
    // Comparing bytes gives time order because the stamps are zero-padded with the year first:
    // "2026/09/30 23:00:00" sorts before "2026/10/01 01:00:00".
    if (check.earliestStamp[0] == '\0' || std::strcmp(received, check.earliestStamp) < 0)
        CopyText(check.earliestStamp, received, sizeof check.earliestStamp);
}

// The size comes from the server, so it bounds the text but sizes nothing:
// the record's buffer holds what was read. A size that is negative, or whose
// size + 1 does not fit the int that FetchText takes, gets no text.
void FetchRecordText(CMailbox& mailbox, CMessageInfo& record)
{
    if (record.size < 0 || record.size >= INT32_MAX)
        return;
    std::string text;
    if (mailbox.FetchText(kCheckTextLines, record.uid, text, record.size + 1))
        record.SetText(text);
}

// The record is owned here until the list has taken it, so that neither an
// exception of FetchText nor a list that cannot grow loses it.
void CreateRecord(CMailbox& mailbox, const CMailAccount& account, const CHeader& header,
                  CMessageList& messages, CCheckProgress& check, std::int32_t& newInAccount)
{
    // The nothrow form gives null instead of throwing, so running out of memory here costs this
    // one message and the walk goes on to the next header.
    std::unique_ptr<CMessageInfo> record(new (std::nothrow) CMessageInfo);
    if (record == nullptr || !record->SetUid(header.uid))
    {
        g_activityLog.AddError(kOutOfMemoryWhileChecking);
        return;
    }
    record->SetAuthor(header.author);
    record->SetSubject(header.subject);
    record->SetDate(header.date);
    record->SetAccount(account.Name);
    record->previewed = 0;
    record->size = header.size;
    if (check.needsText)
        FetchRecordText(mailbox, *record);
    // Must come before the state is chosen, since StateOfNewRecord reads received.
    record->SetReceived(check.firstCheck ? header.date : check.checkTime);
    record->state = StateOfNewRecord(record->received, account.LastInbox);
    try
    {
        if (!AddMessage(messages, record.get()))
            return;
    }
    catch (const std::bad_alloc&)
    {
        g_activityLog.AddError(kOutOfMemoryWhileChecking);
        return;
    }
    // Released only now that the list holds the pointer: earlier, a failed add would leak the
    // record; without it, the list would keep a pointer to a deleted one.
    const CMessageInfo& added = *record.release();
    if (added.state == MessageNew)
    {
        check.foundNew = true;
        ++newInAccount;
    }
    // Records created in a state other than MessageNew count here too.
    NoteEarliest(check, added.received);
}

void RevisitRecord(CMessageInfo& record, const CMailAccount& account, const CCheckProgress& check,
                   std::int32_t& newInAccount)
{
    // Unlike a creation, a revisit can raise the account's count but leaves foundNew alone.
    record.state = StateOnRevisit(record, account.LastInbox, check.quiet);
    newInAccount += CountsAsNew(record.state);
}

void WalkHeaders(CMailbox& mailbox, const CMailAccount& account, CMessageList& messages,
                 CCheckProgress& check, std::int32_t& newInAccount)
{
    // Lives outside the loop because the mailbox clears it once it has rewound; setting it to 1
    // again would restart the walk.
    int start = 1;
    CHeader header;
    while (
        mailbox.FetchNextHeader(&start, header.uid, header.author, header.subject, header.date, &header.size))
    {
        // Skipped before the lookup, so a record whose message is no longer unread stays marked
        // unseen.
        if (!mailbox.IsUnread(header.uid))
            continue;
        CMessageInfo* record = FindMessage(messages, account.Name, header.uid);
        if (record == nullptr)
            CreateRecord(mailbox, account, header, messages, check, newInAccount);
        else
            RevisitRecord(*record, account, check, newInAccount);
    }
}

void EndReading(CMessageList& messages, const CMailAccount& account, CCheckProgress& check,
                const char* reason)
{
    g_activityLog.Add(reason);
    check.success = false;
    RestoreAccountUnseen(messages, account.Name);
}

} // namespace

std::int32_t ReadMailbox(CMailbox& mailbox, const CMailAccount& account, CMessageList& messages,
                         CCheckProgress& check, bool& completed)
{
    TakeCheckTime(check);
    MarkAccountUnseen(messages, account.Name);
    std::int32_t newInAccount = 0;
    completed = false;
    try
    {
        WalkHeaders(mailbox, account, messages, check, newInAccount);
        completed = true;
    }
    catch (const CSocketException& failure)
    {
        EndReading(messages, account, check, failure.message);
    }
    catch (const CMessageException& failure)
    {
        EndReading(messages, account, check, failure.message);
    }
    // After a failure this is still the count so far: three new messages and then a socket
    // exception return 3, with completed false.
    return newInAccount;
}

void LogAccountNewCount(const CMessageList& messages, const CMailAccount& account,
                        const CCheckProgress& check)
{
    if (check.quiet)
        return;
    std::int32_t newCount = 0;
    std::int32_t unreadCount = 0;
    // Counted afresh from the list; unreadCount is filled by the call but not logged.
    CountForAccount(messages, account.Name, newCount, unreadCount);
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line, "New mail count now %d.", static_cast<int>(newCount));
    g_activityLog.Add(line);
}
