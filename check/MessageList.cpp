#include "check/MessageList.h"

#include <cassert>
#include <cstring>

CItemList g_messages(true);

namespace
{

bool IsOfAccount(const CMessageInfo& message, const char* account)
{
    return std::strcmp(message.account, account) == 0;
}

bool IsReceivedBefore(const char* received, const char* lastInbox)
{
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

void ChangeState(CItemList& messages, std::int32_t from, std::int32_t to)
{
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        CMessageInfo* message = MessageAt(messages, i);
        if (message->state == from)
            message->state = to;
    }
}

// From the last index to the first, so that a removal never moves a record
// still to be looked at.
template <typename Predicate> void RemoveMessagesWhere(CItemList& messages, Predicate isToRemove)
{
    for (std::uint32_t i = messages.GetCount(); i-- > 0;)
    {
        CMessageInfo* message = MessageAt(messages, i);
        if (isToRemove(*message))
        {
            messages.RemoveAt(i);
            delete message;
        }
    }
}

} // namespace

void AddMessage(CItemList& messages, CMessageInfo* message)
{
    assert(message != nullptr && message->uid != nullptr);
    messages.AddTail(static_cast<CListItem*>(message));
}

CMessageInfo* MessageAt(const CItemList& messages, std::uint32_t index)
{
    return static_cast<CMessageInfo*>(static_cast<CListItem*>(messages.GetAt(index)));
}

std::int32_t StateOfNewRecord(const char* received, const char* lastInbox)
{
    return IsReceivedBefore(received, lastInbox) ? MessageOld : MessageNew;
}

std::int32_t StateOnRevisit(const CMessageInfo& message, const char* lastInbox, bool quiet)
{
    if (message.state == MessageHidden)
        return MessageHidden;
    if (IsReceivedBefore(message.received, lastInbox))
        return MessageOld;
    return quiet ? message.previousState : MessageAnnounced;
}

std::int32_t CountsAsNew(std::int32_t state)
{
    return state == MessageNew || state == MessageAnnounced ? 1 : 0;
}

std::int32_t CountsAsUnread(std::int32_t state)
{
    return state == MessageOld || CountsAsNew(state) ? 1 : 0;
}

CMessageInfo* FindMessage(const CItemList& messages, const char* account, const char* uid)
{
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        CMessageInfo* message = MessageAt(messages, i);
        if (IsOfAccount(*message, account) && std::strcmp(message->uid, uid) == 0)
            return message;
    }
    return nullptr;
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

void MarkAccountUnseen(CItemList& messages, const char* account)
{
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        CMessageInfo* message = MessageAt(messages, i);
        if (IsOfAccount(*message, account) && message->state != MessageHidden)
        {
            message->previousState = message->state;
            message->state = MessageUnseen;
        }
    }
}

void RemoveGone(CItemList& messages)
{
    RemoveMessagesWhere(messages, [](const CMessageInfo& message) { return message.state == MessageGone; });
}

void RemoveAccountMessages(CItemList& messages, const char* account)
{
    RemoveMessagesWhere(messages,
                        [account](const CMessageInfo& message) { return IsOfAccount(message, account); });
}

void AcknowledgeNew(CItemList& messages)
{
    ChangeState(messages, MessageNew, MessageAnnounced);
}

void UnhideAll(CItemList& messages)
{
    ChangeState(messages, MessageHidden, MessageAnnounced);
}

// An exchange sort: after step i the position i holds the newest record of
// those from i on. Counting with i + 1 keeps a list of fewer than two records
// from wrapping the unsigned bound round.
void SortByDate(CItemList& messages)
{
    const std::uint32_t count = messages.GetCount();
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        for (std::uint32_t j = i + 1; j < count; ++j)
        {
            CMessageInfo* first = MessageAt(messages, i);
            CMessageInfo* second = MessageAt(messages, j);
            if (std::strcmp(first->date, second->date) < 0)
            {
                messages.SetAt(i, static_cast<CListItem*>(second));
                messages.SetAt(j, static_cast<CListItem*>(first));
            }
        }
    }
}
