/*
 * Keeps numbered sets of subkeys in a settings store so that a set can be replaced whole without a
 * moment at which no whole copy exists. A load takes the key when it has a count and otherwise
 * turns to the journal, which it first tries to copy over the key. A save goes through four
 * stages: settle what an earlier save left, copy unreadable members into a fresh journal, let the
 * caller write the rest, then copy the journal over the key. The count value is the mark of a
 * whole set throughout, so the order in which it is deleted and written must not change.
 */
#include "settings/NumberedSet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace
{

constexpr const char kJournalSuffix[] = ".new";
// "4294967295", the longest number a member's name can carry.
constexpr std::size_t kMaxNumberDigits = 10;

// Missing sends a load or a save on to the journal, while Unreadable stops both at the key, so the
// two must stay apart.
enum class CountState
{
    Missing,
    Number,
    Unreadable,
};

// Key names are compared without regard to case, so prefixes are too.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    // The casts are needed because tolower is undefined for a negative char, which a byte above
    // 127 can be.
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool SameNameNoCase(const std::string& name, const char* other)
{
    return name.size() == std::strlen(other) && StartsWithNoCase(name, other);
}

std::string JournalName(const CNumberedSet& set)
{
    return std::string(set.name) + kJournalSuffix;
}

CountState ReadCount(const CSettingsKey* key, const CNumberedSet& set, std::int32_t& count)
{
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    // ReadDword fails alike for an absent value and for one of the wrong size, so the plain query
    // comes first to tell Missing from Unreadable. A null key counts as Missing, which lets
    // callers pass on an OpenSubkey result unchecked.
    if (key == nullptr || !key->QueryValue(set.countName, type, data))
        return CountState::Missing;
    std::uint32_t number = 0;
    if (!ReadDword(*key, set.countName, number))
        return CountState::Unreadable;
    // A stored 4294967295 becomes -1 here, and MembersOf then finds no members.
    count = static_cast<std::int32_t>(number);
    return CountState::Number;
}

// The number that a member's name, prefix and decimal digits, carries.
bool NumberOfName(const std::string& name, const char* prefix, std::uint32_t& number)
{
    if (!StartsWithNoCase(name, prefix))
        return false;
    const std::string digits = name.substr(std::strlen(prefix));
    // Only the spelling that MemberName produces is accepted, so two subkeys cannot claim one
    // number through leading zeros: with the prefix "Account", "Account7" gives 7 and "Account07"
    // is refused. The digit test also keeps out signs and spaces, which stoull would accept, and
    // the length limit keeps stoull from throwing on a number out of its range.
    if (digits.empty() || digits.size() > kMaxNumberDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (digits[0] == '0' && digits.size() > 1))
        return false;
    const unsigned long long value = std::stoull(digits);
    // Ten digits can still be too many for 32 bits: 4294967296 passes the length test and is
    // refused here.
    if (value > UINT32_MAX)
        return false;
    number = static_cast<std::uint32_t>(value);
    return true;
}

struct CMember
{
    std::uint32_t number;
    std::string name;
};

// The member subkeys of key that belong to a set of count members, in
// ascending order.
std::vector<CMember> MembersOf(const CSettingsKey& key, const CNumberedSet& set, std::int32_t count)
{
    // The sum is taken in 64 bits so that it neither wraps nor loses its sign. With firstNumber 1
    // and count 3, end is 4 and members 1 to 3 belong; with count -1, end is 0 and none do.
    const std::int64_t end = std::int64_t{set.firstNumber} + count;
    std::vector<CMember> members;
    for (std::string& name : key.SubkeyNames())
    {
        std::uint32_t number = 0;
        if (NumberOfName(name, set.memberPrefix, number) && number >= set.firstNumber && number < end)
            members.push_back({number, std::move(name)});
    }
    // Sorting by number rather than by name puts 2 before 10.
    std::sort(members.begin(), members.end(),
              [](const CMember& left, const CMember& right) { return left.number < right.number; });
    return members;
}

bool IsReadable(const CNumberedSet& set, CSettingsKey& member)
{
    return set.isReadable == nullptr || set.isReadable(member);
}

void ReportUnreadableCount(const CNumberedSet& set, CLogSink& log)
{
    log.AddError((std::string(set.name) + " cannot be loaded: its " + set.countName +
                  " is not a number. It is kept as stored.")
                     .c_str());
}

void ReportUnreadableMember(const CNumberedSet& set, const std::string& member, CLogSink& log)
{
    log.AddError(
        (std::string(set.name) + "\\" + member + " cannot be loaded and is kept as stored.").c_str());
}

// Everything below from, and its values but skippedValue, into to.
bool CopyTree(CSettingsKey& from, CSettingsKey& to, const char* skippedValue = "")
{
    for (const std::string& name : from.ValueNames())
    {
        std::uint32_t type = 0;
        std::vector<unsigned char> data;
        if (SameNameNoCase(name, skippedValue))
            continue;
        if (!from.QueryValue(name.c_str(), type, data) ||
            !to.SetValue(name.c_str(), type, data.data(), data.size()))
            return false;
    }
    for (const std::string& name : from.SubkeyNames())
    {
        auto source = from.OpenSubkey(name.c_str(), false);
        auto target = to.OpenSubkey(name.c_str(), true);
        // skippedValue is not handed down: a value of the same name inside a member is that
        // member's own data and is copied.
        if (source == nullptr || target == nullptr || !CopyTree(*source, *target))
            return false;
    }
    return true;
}

std::unique_ptr<CSettingsKey> OpenWholeJournal(CSettingsKey& parent, const CNumberedSet& set,
                                               std::int32_t& count)
{
    auto journal = parent.OpenSubkey(JournalName(set).c_str(), false);
    // A journal without a numeric count was still being written when its save stopped, so it is
    // treated as if there were none.
    if (ReadCount(journal.get(), set, count) != CountState::Number)
        return nullptr;
    return journal;
}

// Copies the whole journal over the set's key, its Count last, and then
// deletes it. The key has no Count from the first change on, so an
// interruption leaves the journal to finish from.
bool FinishSave(CSettingsKey& parent, const CNumberedSet& set)
{
    std::int32_t count = 0;
    auto journal = OpenWholeJournal(parent, set, count);
    if (journal == nullptr)
        return false;
    // From here on a load finds no count in the key and turns to the journal, so the deletion
    // below may stop halfway without a mixed set being read.
    if (auto stored = parent.OpenSubkey(set.name, false);
        stored != nullptr && !stored->DeleteValue(set.countName))
        return false;
    // The old contents go completely before the copy; otherwise members that the new set no longer
    // has would remain among the new ones.
    if (!parent.DeleteSubtree(set.name))
        return false;
    auto key = parent.OpenSubkey(set.name, true);
    // Each step runs only if the one before it succeeded. The count is left out of the copy
    // because it would mark the key whole while members are still missing. The journal goes last;
    // if the process ends just before that, the key already has its count and the leftover journal
    // is ignored until the next save deletes it.
    return key != nullptr && CopyTree(*journal, *key, set.countName) &&
           WriteDword(*key, set.countName, static_cast<std::uint32_t>(count)) &&
           parent.DeleteSubtree(JournalName(set).c_str());
}

// Until the set's key holds a whole set, its journal may be the only whole
// copy: it is finished first. A set that cannot be read is not replaced.
bool ReadyForSave(CSettingsKey& parent, const CNumberedSet& set, CLogSink& log)
{
    std::int32_t count = 0;
    const auto key = parent.OpenSubkey(set.name, false);
    switch (ReadCount(key.get(), set, count))
    {
    case CountState::Number:
        return true;
    case CountState::Unreadable:
        log.AddError(
            (std::string(set.name) + " not saved: the stored one cannot be loaded and is kept.").c_str());
        return false;
    case CountState::Missing:
        break;
    }
    // With no whole journal there is nothing to finish, as on a first save, and the new save may
    // start. If finishing fails, the new save must not start, because it would delete that
    // journal.
    return OpenWholeJournal(parent, set, count) == nullptr || FinishSave(parent, set);
}

// Copies the stored members that cannot be read into the journal, under
// their numbers, and gives those numbers.
bool KeepUnreadableMembers(CSettingsKey& stored, CSettingsKey& journal, const CNumberedSet& set,
                           std::vector<std::uint32_t>& kept)
{
    std::int32_t count = 0;
    // Without a numeric count no subkey belongs to the set, so there is nothing to keep and this
    // is no failure.
    if (ReadCount(&stored, set, count) != CountState::Number)
        return true;
    for (const CMember& member : MembersOf(stored, set, count))
    {
        auto source = stored.OpenSubkey(member.name.c_str(), false);
        if (source == nullptr || IsReadable(set, *source))
            continue;
        // The copy is named by MemberName rather than by the stored name, so a differing letter
        // case of the prefix is not carried over.
        auto target = journal.OpenSubkey(MemberName(set, member.number).c_str(), true);
        if (target == nullptr || !CopyTree(*source, *target))
            return false;
        // The writer needs these numbers to steer new members around the copies already in the
        // journal.
        kept.push_back(member.number);
    }
    return true;
}

} // namespace

std::string MemberName(const CNumberedSet& set, std::uint32_t number)
{
    return set.memberPrefix + std::to_string(number);
}

bool HoldsUnreadableCount(const CSettingsKey& key, const CNumberedSet& set)
{
    std::int32_t count = 0;
    return ReadCount(&key, set, count) == CountState::Unreadable;
}

NumberedSetState ReadNumberedSet(CSettingsKey& key, const CNumberedSet& set, CLogSink& log,
                                 const MemberReader& read)
{
    std::int32_t count = 0;
    switch (ReadCount(&key, set, count))
    {
    case CountState::Missing:
        return NumberedSetState::Missing;
    case CountState::Unreadable:
        ReportUnreadableCount(set, log);
        return NumberedSetState::Unreadable;
    case CountState::Number:
        break;
    }
    for (const CMember& member : MembersOf(key, set, count))
    {
        auto memberKey = key.OpenSubkey(member.name.c_str(), false);
        if (memberKey == nullptr)
            continue;
        if (IsReadable(set, *memberKey))
            read(*memberKey, member.number);
        else
            ReportUnreadableMember(set, member.name, log);
    }
    return NumberedSetState::Counted;
}

// When the save cannot be finished, the whole journal is read where it is.
CLoadedSet LoadNumberedSet(CSettingsKey& parent, const CNumberedSet& set, CLogSink& log,
                           const MemberReader& read)
{
    CLoadedSet loaded;
    loaded.key = parent.OpenSubkey(set.name, false);
    std::int32_t count = 0;
    // Only a missing count leads to the journal. An unreadable one falls through to
    // ReadNumberedSet, which reports it.
    if (ReadCount(loaded.key.get(), set, count) == CountState::Missing)
    {
        if (auto journal = OpenWholeJournal(parent, set, count))
            loaded.key = FinishSave(parent, set) ? parent.OpenSubkey(set.name, false) : std::move(journal);
    }
    if (loaded.key != nullptr)
        loaded.state = ReadNumberedSet(*loaded.key, set, log, read);
    return loaded;
}

// The writer holds references to the key and the set description, so both must outlive it. Sorting
// serves the binary search in AddMember and makes the last element the highest kept number.
CNumberedSetWriter::CNumberedSetWriter(CSettingsKey& setKey, const CNumberedSet& set,
                                       std::vector<std::uint32_t> keptNumbers)
    : key(setKey), layout(set), kept(std::move(keptNumbers)), next(set.firstNumber), end(set.firstNumber)
{
    std::sort(kept.begin(), kept.end());
    if (!kept.empty())
        end = kept.back() + 1;
}

std::unique_ptr<CSettingsKey> CNumberedSetWriter::AddMember()
{
    // Kept numbers are stepped over, so new members fill the gaps: with firstNumber 0 and kept 1
    // and 4, new members get 0, 2, 3, 5.
    while (std::binary_search(kept.begin(), kept.end(), next))
        ++next;
    auto member = key.OpenSubkey(MemberName(layout, next).c_str(), true);
    // The number is used up even when the key could not be created, so the caller has to check for
    // null and fail the save.
    ++next;
    end = std::max(end, next);
    return member;
}

std::uint32_t CNumberedSetWriter::Count() const
{
    // This is the span of numbers, not how many members exist: with firstNumber 1, member 4 kept
    // and one member added as 1, end is 5 and the result is 4. The gaps do no harm, since reading
    // visits only subkeys that exist.
    return end - layout.firstNumber;
}

bool SaveNumberedSet(CSettingsKey& parent, const CNumberedSet& set, CLogSink& log, const SetWriter& write)
{
    const std::string journalName = JournalName(set);
    // The order matters: ReadyForSave may still need the old journal, and only afterwards may it
    // be deleted. Deleting it keeps remains of an earlier save out of the new set.
    if (!ReadyForSave(parent, set, log) || !parent.DeleteSubtree(journalName.c_str()))
        return false;
    auto journal = parent.OpenSubkey(journalName.c_str(), true);
    if (journal == nullptr)
        return false;
    std::vector<std::uint32_t> kept;
    if (auto stored = parent.OpenSubkey(set.name, false);
        stored != nullptr && !KeepUnreadableMembers(*stored, *journal, set, kept))
        return false;
    CNumberedSetWriter writer(*journal, set, std::move(kept));
    // If write fails, the journal gets no count, so later loads ignore it and the key stays as it
    // was. Once the count is written, the journal is whole and FinishSave can be repeated by a
    // later load or save.
    return write(writer) && WriteDword(*journal, set.countName, writer.Count()) && FinishSave(parent, set);
}
