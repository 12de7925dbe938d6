// Numbered sets: a key holding a Count (or a number of another name) and one
// subkey per member, named by a prefix and a number ("Account0" on for the
// accounts, "0" on for the icons, "1" on for the schedule's entries). This is
// the one reader of such sets, and the journal through which the sets that
// are rewritten whole are saved.
//
// Reading. Only the members numbered first to first + Count - 1 belong to the
// set, Count taken as a signed number (below 1: none). The reader visits the
// member subkeys that exist, in ascending order of their numbers, so a huge
// stored Count costs no more than the members actually there. A member that
// isReadable refuses is reported in the log, skipped, and kept as stored by
// every later save.
//
// The journal. A save writes the new set in full to the key's journal, a key
// beside it named after it with ".new" appended, and only then copies it over
// the key. The key's Count is removed before anything else in it changes and
// written after everything else, so a key with a Count always holds a whole
// set; a key without one holds a whole set in its journal when the journal
// has a Count. Loading and saving both finish such an interrupted save before
// anything else, so a save never deletes the only whole copy and an
// interruption at any point, a crash or a kill, leaves the old or the new set
// in full.
//
// A stored Count that is not a 4-byte number makes the set unreadable: the
// load reports it and reads nothing, and saves refuse to replace it.
#ifndef QUORBINET_SETTINGS_NUMBEREDSET_H
#define QUORBINET_SETTINGS_NUMBEREDSET_H

#include "base/LogSink.h"
#include "settings/SettingsStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct CNumberedSet
{
    // The set's key below its parent; the log's lines name the set by it.
    const char* name;
    const char* memberPrefix;
    std::uint32_t firstNumber;
    // Whether the load can make something of a stored member. Null: of every
    // member.
    bool (*isReadable)(CSettingsKey& member);
    // The value that holds the number of members.
    const char* countName = "Count";
};

enum class NumberedSetState
{
    // No Count stored: nothing was ever saved.
    Missing,
    Counted,
    // A Count is stored that cannot be read; nothing was read.
    Unreadable,
};

// The name of member number of the set: prefix and number.
std::string MemberName(const CNumberedSet& set, std::uint32_t number);

// Whether key, the set's own key, holds a Count that is not a number: a set
// overwritten in place must then not be written over.
bool HoldsUnreadableCount(const CSettingsKey& key, const CNumberedSet& set);

// Called with each member to load, its key and its number.
using MemberReader = std::function<void(CSettingsKey& member, std::uint32_t number)>;

// Reads the Count of key, the set's own key, and hands read the members that
// belong to the set and can be read. For sets that are not saved through the
// journal.
NumberedSetState ReadNumberedSet(CSettingsKey& key, const CNumberedSet& set, CLogSink& log,
                                 const MemberReader& read);

struct CLoadedSet
{
    NumberedSetState state = NumberedSetState::Missing;
    // The key the set was read from, for the values the set keeps beside its
    // members; null when there is none.
    std::unique_ptr<CSettingsKey> key;
};

// Loads the set saved through the journal below parent, finishing an
// interrupted save first; as ReadNumberedSet otherwise.
CLoadedSet LoadNumberedSet(CSettingsKey& parent, const CNumberedSet& set, CLogSink& log,
                           const MemberReader& read);

// What a save's writer writes the new set into: the journal.
class CNumberedSetWriter
{
  public:
    CNumberedSetWriter(CSettingsKey& setKey, const CNumberedSet& set, std::vector<std::uint32_t> keptNumbers);

    // The set's own key, for the values it keeps beside its members.
    CSettingsKey& Key() { return key; }
    // The key of a new member, numbered after those added before it and
    // past the members the save keeps; null when it cannot be created.
    std::unique_ptr<CSettingsKey> AddMember();
    // The Count that covers every member written or kept.
    std::uint32_t Count() const;

  private:
    CSettingsKey& key;
    const CNumberedSet& layout;
    std::vector<std::uint32_t> kept;
    std::uint32_t next;
    std::uint32_t end;
};

// Writes the set's values and members; false when a write failed.
using SetWriter = std::function<bool(CNumberedSetWriter& writer)>;

// Replaces the set below parent by what write puts in the writer, keeping the
// stored members that cannot be read. True when the new set is stored in
// full; false, the stored set loadable as before, when a write failed or the
// stored set cannot be read (reported in the log).
bool SaveNumberedSet(CSettingsKey& parent, const CNumberedSet& set, CLogSink& log, const SetWriter& write);

#endif
