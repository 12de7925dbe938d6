// The list of every message seen on any account's server, the states that
// say what each message counts as, and the operations on the list.
#ifndef QUORBINET_CHECK_MESSAGELIST_H
#define QUORBINET_CHECK_MESSAGELIST_H

#include "check/MessageIndex.h"
#include "protocols/MessageInfo.h"
#include "settings/ItemList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The values of CMessageInfo::state.
enum MessageState : std::int32_t
{
    // A check of its account is running and has not met it yet; once the
    // check has ended, the message is no longer on the server.
    MessageUnseen = 0,
    // Received before the account's LastInbox: unread, but not new.
    MessageOld = 1,
    // Received at or after LastInbox, not yet announced.
    MessageNew = 2,
    // New, and announced by a notification or acknowledged by a click.
    MessageAnnounced = 3,
    // Hidden by the user for the rest of the run; checks and counts leave it alone.
    MessageHidden = 4,
    // No longer on the server; removed right after the notification pass.
    MessageGone = 5,
};

// Records of messages, owned and deleted from the last to the first when the
// list ends, with the index that finds a record by its pair. Records join and
// leave the list only through it, so the two always agree; a record's account
// and uid stay as they are while it is in the list.
class CMessageList
{
  public:
    CMessageList() = default;
    CMessageList(const CMessageList&) = delete;
    CMessageList& operator=(const CMessageList&) = delete;
    ~CMessageList();

    std::uint32_t GetCount() const { return records.GetCount(); }
    // The records, for the functions that only read them.
    operator const CItemList&() const { return records; }

    // Appends the record and takes it over. A record without a uid is
    // refused: false, the record still the caller's. Throws std::bad_alloc,
    // the list unchanged and the record still the caller's.
    bool Add(CMessageInfo* message);
    CMessageInfo* Find(const char* account, const char* uid) const { return index.Find(account, uid); }
    // Removes the record at that position and deletes it.
    void DeleteAt(std::uint32_t position);
    // Removes and deletes, in one pass from the last record to the first,
    // every record that isToRemove is true for.
    void DeleteWhere(const std::function<bool(const CMessageInfo&)>& isToRemove);
    // Puts the records in the order isBefore gives, in O(n log n); records
    // that neither comes before keep the order they had.
    void SortStably(const std::function<bool(const CMessageInfo&, const CMessageInfo&)>& isBefore);
    // The generation (IMAP's UIDVALIDITY) that the uids of the account's
    // records belong to; empty until its mailbox named one.
    std::string UidGeneration(const char* account) const;
    void SetUidGeneration(const char* account, const char* generation);

  private:
    // The CMessageInfo pointers, which the list deletes itself.
    CItemList records;
    CMessageIndex index;
    std::map<std::string, std::string> uidGenerations;
};

// The process's known messages; never stored.
extern CMessageList g_messages;

// Every item of the lists the functions below take is a CMessageInfo with its
// uid set, added through AddMessage. Account names and uids are compared
// exactly, letter case included; a record is identified by the pair.
bool AddMessage(CMessageList& messages, CMessageInfo* message);
CMessageInfo* MessageAt(const CItemList& messages, std::uint32_t index);

// The state of a record that a check creates for a message met for the first
// time: old when received is before lastInbox (compared as text), new
// otherwise, so an empty lastInbox makes every message new.
std::int32_t StateOfNewRecord(const char* received, const char* lastInbox);

// The state of a record that a check of its account meets again, after
// MarkAccountUnseen: hidden stays hidden; received before lastInbox makes it
// old; otherwise a normal check counts it as announced and a quiet one gives
// back the state it had before the check.
std::int32_t StateOnRevisit(const CMessageInfo& message, const char* lastInbox, bool quiet);

// What one record in the state adds to the new and to the unread count, 1 or
// 0; a record that counts as new counts as unread too.
std::int32_t CountsAsNew(std::int32_t state);
std::int32_t CountsAsUnread(std::int32_t state);

// The first record of the account with the uid, or null.
CMessageInfo* FindMessage(const CMessageList& messages, const char* account, const char* uid);

// The new and unread counts over the whole list, and over one account's records.
void CountNewAndUnread(const CItemList& messages, std::int32_t& newCount, std::int32_t& unreadCount);
void CountForAccount(const CItemList& messages, const char* account, std::int32_t& newCount,
                     std::int32_t& unreadCount);

// At the start of a check of the account: every record of it that is not
// hidden saves its state in previousState and becomes unseen.
void MarkAccountUnseen(CMessageList& messages, const char* account);
// After a check of the account that could not read its whole mailbox: every
// record of it still unseen takes back its previousState, since the check
// cannot tell it from one that is gone.
void RestoreAccountUnseen(CMessageList& messages, const char* account);

// Remove and delete every gone record, and every record of the account
// whatever its state.
void RemoveGone(CMessageList& messages);
void RemoveAccountMessages(CMessageList& messages, const char* account);

// New records become announced; hidden ones become announced again.
void AcknowledgeNew(CMessageList& messages);
void UnhideAll(CMessageList& messages);

// Orders the records by date, newest first; records of equal dates keep
// their order.
void SortByDate(CMessageList& messages);

#endif
