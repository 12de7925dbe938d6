// The index of the message list: finds the first record of an (account, uid)
// pair without walking the list, so that a check of a mailbox with n messages
// costs n look-ups of constant time rather than n walks of the list.
#ifndef QUORBINET_CHECK_MESSAGEINDEX_H
#define QUORBINET_CHECK_MESSAGEINDEX_H

#include "protocols/MessageInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

// Knows each record by the account and uid texts inside the record itself, so
// a record's account and uid must stay as they are while it is indexed. Every
// record carries a position that orders the records the way the list does;
// a pair held by several records finds the one that comes first.
class CMessageIndex
{
  public:
    // The record goes after every record indexed so far, as one appended to
    // the list does. Throws std::bad_alloc, leaving the index as it was.
    void Add(CMessageInfo* message);
    // A record that is not indexed is left alone.
    void Remove(const CMessageInfo* message);
    // The list now holds its records in that order, every one of them indexed.
    void Renumber(const std::vector<CMessageInfo*>& inListOrder);
    // The first record of the pair, or null.
    CMessageInfo* Find(const char* account, const char* uid) const;

  private:
    struct CKey
    {
        std::string_view account;
        std::string_view uid;
        bool operator==(const CKey& other) const { return account == other.account && uid == other.uid; }
    };
    struct CKeyHash
    {
        std::size_t operator()(const CKey& key) const;
    };
    struct CEntry
    {
        CMessageInfo* message;
        std::uint64_t position;
    };
    using CEntries = std::unordered_multimap<CKey, CEntry, CKeyHash>;

    static CKey KeyOf(const CMessageInfo& message);
    CEntries::iterator EntryOf(const CMessageInfo* message);

    CEntries entries;
    std::uint64_t nextPosition = 0;
};

#endif
