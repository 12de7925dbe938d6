/*
 * Holds the message records in list order beside an index by pair, and moves the records through
 * the states of a mailbox check. MarkAccountUnseen puts each state aside, StateOnRevisit chooses
 * the state of a record met again, and RestoreAccountUnseen undoes the marking where a record was
 * not met. Joining, leaving and sorting go through CMessageList, which updates the list and the
 * index together. Counts and state changes walk the list and leave the index alone, because it
 * depends on no state.
 */
#include "check/MessageList.h"

#include "base/Report.h"

#include <algorithm>
#include <cstring>
#include <vector>

CMessageList g_messages;

namespace
{

bool IsOfAccount(const CMessageInfo& message, const char* account)
{
    return std::strcmp(message.account, account) == 0;
}

bool IsReceivedBefore(const char* received, const char* lastInbox)
{
    // Text order matches time order only while both texts share one form with the largest unit
    // first and fixed widths.
    return std::strcmp(received, lastInbox) < 0;
}

// Counts the records of account, or of every account when it is null.
void CountMessages(const CItemList& messages, const char* account, std::int32_t& newCount,
                   std::int32_t& unreadCount)
{
    newCount = 0;
    unreadCount = 0;
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        const CMessageInfo* message = MessageAt(messages, i);
        if (account != nullptr && !IsOfAccount(*message, account))
            continue;
        newCount += CountsAsNew(message->state);
        unreadCount += CountsAsUnread(message->state);
    }
}

void ChangeState(CMessageList& messages, std::int32_t from, std::int32_t to)
{
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        CMessageInfo* message = MessageAt(messages, i);
        if (message->state == from)
            message->state = to;
    }
}

} // namespace

CMessageList::~CMessageList()
{
    // The test reads i before lowering it, so the unsigned counter runs from the last position
    // down to 0 and an empty list skips the loop.
    for (std::uint32_t i = records.GetCount(); i-- > 0;)
        delete MessageAt(records, i);
}

bool CMessageList::Add(CMessageInfo* message)
{
    if (ReportIf(message == nullptr || message->uid == nullptr))
        return false;
    index.Add(message);
    try
    {
        records.AddTail(message);
    }
    catch (...)
    {
        // The record was indexed before the append, so a failed append must take it out again.
        // Otherwise the index would keep pointing to a record that the caller still owns and may
        // delete.
        index.Remove(message);
        throw;
    }
    return true;
}

void CMessageList::DeleteAt(std::uint32_t position)
{
    CMessageInfo* message = MessageAt(records, position);
    // The index finds its entry by hashing the account and uid inside the record, so this has to
    // happen before the delete.
    index.Remove(message);
    records.RemoveAt(position);
    delete message;
}

void CMessageList::DeleteWhere(const std::function<bool(const CMessageInfo&)>& isToRemove)
{
    records.RemoveWhere(
        [this, &isToRemove](void* item)
        {
            auto* message = static_cast<CMessageInfo*>(item);
            if (!isToRemove(*message))
                return false;
            index.Remove(message);
            delete message;
            return true;
        });
}

void CMessageList::SortStably(const std::function<bool(const CMessageInfo&, const CMessageInfo&)>& isBefore)
{
    // The pointers are sorted in a copy, so an allocation or comparison that throws leaves both
    // the list and the index in their old order.
    std::vector<CMessageInfo*> sorted;
    sorted.reserve(records.GetCount());
    for (std::uint32_t i = 0; i < records.GetCount(); ++i)
        sorted.push_back(MessageAt(records, i));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&isBefore](const CMessageInfo* first, const CMessageInfo* second)
                     { return isBefore(*first, *second); });
    // In index order, so that the list's cursor steps one node at a time.
    for (std::uint32_t i = 0; i < records.GetCount(); ++i)
        records.SetAt(i, sorted[i]);
    // Find picks the lowest position among records of one pair, so without new positions it would
    // go on answering by the order before the sort.
    index.Renumber(sorted);
}

std::string CMessageList::UidGeneration(const char* account) const
{
    // Looked up with find, because operator[] would insert an entry for an unknown account and
    // cannot be used in a const method.
    const auto found = uidGenerations.find(account);
    return found == uidGenerations.end() ? std::string() : found->second;
}

void CMessageList::SetUidGeneration(const char* account, const char* generation)
{
    uidGenerations[account] = generation;
}

bool AddMessage(CMessageList& messages, CMessageInfo* message)
{
    return messages.Add(message);
}

CMessageInfo* MessageAt(const CItemList& messages, std::uint32_t index)
{
    return static_cast<CMessageInfo*>(messages.GetAt(index));
}

std::int32_t StateOfNewRecord(const char* received, const char* lastInbox)
{
    // A message received exactly at lastInbox compares as 0, which is not before, and so counts as
    // new.
    return IsReceivedBefore(received, lastInbox) ? MessageOld : MessageNew;
}

std::int32_t StateOnRevisit(const CMessageInfo& message, const char* lastInbox, bool quiet)
{
    if (message.state == MessageHidden)
        return MessageHidden;
    if (IsReceivedBefore(message.received, lastInbox))
        return MessageOld;
    // A record that was MessageNew (2) before marking goes back to 2 in a quiet check and becomes
    // MessageAnnounced (3) in a normal one. The date test above comes first, so even a quiet check
    // turns a record old once lastInbox has passed it.
    return quiet ? message.previousState : MessageAnnounced;
}

std::int32_t CountsAsNew(std::int32_t state)
{
    return state == MessageNew || state == MessageAnnounced ? 1 : 0;
}

std::int32_t CountsAsUnread(std::int32_t state)
{
    // State 1 adds only to unread, states 2 and 3 add to both counts, and states 0, 4 and 5 add to
    // neither.
    return state == MessageOld || CountsAsNew(state) ? 1 : 0;
}

CMessageInfo* FindMessage(const CMessageList& messages, const char* account, const char* uid)
{
    return messages.Find(account, uid);
}

void CountNewAndUnread(const CItemList& messages, std::int32_t& newCount, std::int32_t& unreadCount)
{
    CountMessages(messages, nullptr, newCount, unreadCount);
}

void CountForAccount(const CItemList& messages, const char* account, std::int32_t& newCount,
                     std::int32_t& unreadCount)
{
    CountMessages(messages, account, newCount, unreadCount);
}

void MarkAccountUnseen(CMessageList& messages, const char* account)
{
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        CMessageInfo* message = MessageAt(messages, i);
        if (IsOfAccount(*message, account) && message->state != MessageHidden)
        {
            // Marking an account twice with no check or restore between would save MessageUnseen
            // here and lose the real state, so each marking has to be resolved before the next.
            message->previousState = message->state;
            message->state = MessageUnseen;
        }
    }
}

void RestoreAccountUnseen(CMessageList& messages, const char* account)
{
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        CMessageInfo* message = MessageAt(messages, i);
        if (IsOfAccount(*message, account) && message->state == MessageUnseen)
            message->state = message->previousState;
    }
}

void RemoveGone(CMessageList& messages)
{
    messages.DeleteWhere([](const CMessageInfo& message) { return message.state == MessageGone; });
}

// The name is copied first: it may be the text of a record that goes.
void RemoveAccountMessages(CMessageList& messages, const char* account)
{
    const std::string name(account);
    // The generation describes the uids of the records about to go, so it is reset along with
    // them.
    messages.SetUidGeneration(name.c_str(), "");
    messages.DeleteWhere([&name](const CMessageInfo& message) { return IsOfAccount(message, name.c_str()); });
}

void AcknowledgeNew(CMessageList& messages)
{
    ChangeState(messages, MessageNew, MessageAnnounced);
}

void UnhideAll(CMessageList& messages)
{
    ChangeState(messages, MessageHidden, MessageAnnounced);
}

void SortByDate(CMessageList& messages)
{
    // Greater text sorts first. Equal dates give false both ways round, as std::stable_sort
    // requires, and so keep their order.
    messages.SortStably([](const CMessageInfo& first, const CMessageInfo& second)
                        { return std::strcmp(first.date, second.date) > 0; });
}
