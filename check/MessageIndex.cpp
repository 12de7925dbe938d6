/*
 * Keeps a hash multimap from the account and uid texts of each record to the record and its
 * position. EntryOf narrows a look-up to one pair and then compares pointers, which is how Remove
 * and Renumber reach the right one of several equal pairs. Find compares positions instead, since
 * equal keys come out of the multimap in no promised list order.
 */
#include "check/MessageIndex.h"

#include "base/Report.h"

#include <functional>
#include <utility>

std::size_t CMessageIndex::CKeyHash::operator()(const CKey& key) const
{
    const std::hash<std::string_view> hash;
    const std::size_t accountHash = hash(key.account);
    // The usual mixing step, so that swapping account and uid changes the hash.
    return accountHash ^ (hash(key.uid) + 0x9e3779b9u + (accountHash << 6) + (accountHash >> 2));
}

CMessageIndex::CKey CMessageIndex::KeyOf(const CMessageInfo& message)
{
    // The list takes no record without a uid.
    return {message.account, ReportIf(message.uid == nullptr) ? "" : message.uid};
}

CMessageIndex::CEntries::iterator CMessageIndex::EntryOf(const CMessageInfo* message)
{
    auto [entry, end] = entries.equal_range(KeyOf(*message));
    while (entry != end && entry->second.message != message)
        ++entry;
    // The end of an equal range need not be the end of the multimap, so a miss is turned into
    // entries.end(), the value callers test for.
    return entry == end ? entries.end() : entry;
}

void CMessageIndex::Add(CMessageInfo* message)
{
    entries.emplace(KeyOf(*message), CEntry{message, nextPosition});
    // Raised only after emplace has succeeded, so a throw there leaves the numbering as it was.
    ++nextPosition;
}

void CMessageIndex::Remove(const CMessageInfo* message)
{
    const auto entry = EntryOf(message);
    if (entry != entries.end())
        entries.erase(entry);
}

void CMessageIndex::Renumber(const std::vector<CMessageInfo*>& inListOrder)
{
    // Counting restarts at zero and ends at the size of the list, so the next Add again gets a
    // position behind every record.
    nextPosition = 0;
    for (const CMessageInfo* message : inListOrder)
    {
        const auto entry = EntryOf(message);
        if (!ReportIf(entry == entries.end()))
            entry->second.position = nextPosition;
        ++nextPosition;
    }
}

CMessageInfo* CMessageIndex::Find(const char* account, const char* uid) const
{
    auto [entry, end] = entries.equal_range(CKey{account, uid});
    const CEntry* first = nullptr;
    for (; entry != end; ++entry)
    {
        if (first == nullptr || entry->second.position < first->position)
            first = &entry->second;
    }
    return first == nullptr ? nullptr : first->message;
}
