#include "check/MessageList.h"

#include "base/Report.h"

#include <cstring>

CMessageList g_messages;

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
        index.Remove(message);
        throw;
    }
    return true;
}

void CMessageList::DeleteAt(std::uint32_t position)
{
    CMessageInfo* message = MessageAt(records, position);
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

void CMessageList::Exchange(std::uint32_t first, std::uint32_t second)
{
    CMessageInfo* firstMessage = MessageAt(records, first);
    CMessageInfo* secondMessage = MessageAt(records, second);
    records.SetAt(first, secondMessage);
    records.SetAt(second, firstMessage);
    index.Exchange(firstMessage, secondMessage);
}

std::string CMessageList::UidGeneration(const char* account) const
{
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

// An exchange sort: after step i the position i holds the newest record of
// those from i on. Counting with i + 1 keeps a list of fewer than two records
// from wrapping the unsigned bound round.
void SortByDate(CMessageList& messages)
{
    const std::uint32_t count = messages.GetCount();
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        for (std::uint32_t j = i + 1; j < count; ++j)
        {
            if (std::strcmp(MessageAt(messages, i)->date, MessageAt(messages, j)->date) < 0)
                messages.Exchange(i, j);
        }
    }
}
