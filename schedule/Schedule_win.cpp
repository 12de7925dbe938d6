#include "schedule/Schedule.h"

#include "app/Application.h"
#include "settings/Registry.h"
#include "settings/SafeKeyReplace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The schedule key holds Count, CheckOnStart and one subkey per entry, named
// "1" to Count; an entry's subkey holds its values and, for an entry naming
// its accounts, Accounts and one subkey per name, "Account0" on.

namespace
{

constexpr const char kScheduleSubkey[] = "\\Schedule";
constexpr const char kEntryPrefix[] = "";
constexpr const char kNamePrefix[] = "Account";
// Longer than every subkey name the schedule writes.
constexpr DWORD kSubkeyNameSize = 64;
// "4294967295", the longest number a subkey name of the schedule can carry.
constexpr std::size_t kMaxNumberDigits = 10;

struct CNumberedName
{
    CNumberedName(const char* prefix, std::uint32_t number)
    {
        std::snprintf(text, sizeof text, "%s%u", prefix, number);
    }
    char text[32];
};

std::string SchedulePath()
{
    return std::string(g_start.settingsKey) + kScheduleSubkey;
}

// The number that a subkey name written as prefix and number carries. Key
// names are compared without regard to case, so the prefix is too.
bool NumberOfName(const char* name, const char* prefix, std::uint32_t& number)
{
    const std::size_t prefixLength = std::strlen(prefix);
    if (_strnicmp(name, prefix, prefixLength) != 0)
        return false;
    const char* digits = name + prefixLength;
    const std::size_t length = std::strlen(digits);
    if (length == 0 || length > kMaxNumberDigits || std::strspn(digits, "0123456789") != length ||
        (digits[0] == '0' && length > 1))
        return false;
    const unsigned long long value = std::strtoull(digits, nullptr, 10);
    if (value > UINT32_MAX)
        return false;
    number = static_cast<std::uint32_t>(value);
    return true;
}

// The numbers n, first <= n < end, in ascending order, for which key has a
// subkey named prefix and n. A stored count may be any number up to two
// thousand million; going through the subkeys that are there, rather than
// through every number up to the count, keeps such a count from holding up
// the start for hours.
std::vector<std::uint32_t> NumberedSubkeys(HKEY key, const char* prefix, std::int64_t first, std::int64_t end)
{
    std::vector<std::uint32_t> numbers;
    for (DWORD index = 0;; ++index)
    {
        char name[kSubkeyNameSize];
        DWORD length = sizeof name;
        const LONG result = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            break;
        std::uint32_t number = 0;
        if (NumberOfName(name, prefix, number) && number >= first && number < end)
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void ReadTime(HKEY key, const char* prefix, CScheduleTime& time)
{
    const std::string name(prefix);
    ReadNumber(key, (name + "H").c_str(), time.hour);
    ReadNumber(key, (name + "M").c_str(), time.minute);
    ReadNumber(key, (name + "AM").c_str(), time.AM);
}

void WriteTime(HKEY key, const char* prefix, const CScheduleTime& time)
{
    const std::string name(prefix);
    WriteNumber(key, (name + "H").c_str(), time.hour);
    WriteNumber(key, (name + "M").c_str(), time.minute);
    WriteNumber(key, (name + "AM").c_str(), time.AM);
}

// A name subkey without Name gives an empty name.
void ReadAccountNames(HKEY entryKey, CScheduleEntry& entry)
{
    int count = 0;
    ReadNumber(entryKey, "Accounts", count);
    for (const std::uint32_t number : NumberedSubkeys(entryKey, kNamePrefix, 0, count))
    {
        HKEY key = OpenKey(entryKey, CNumberedName(kNamePrefix, number).text, FALSE);
        if (key == nullptr)
            continue;
        char name[kScheduleAccountNameSize] = "";
        ReadString(key, "Name", name, sizeof name);
        RegCloseKey(key);
        entry.AddAccount(name);
    }
}

void ReadEntryValues(HKEY key, CScheduleEntry& entry)
{
    ReadNumber(key, "Days", entry.Days);
    ReadNumber(key, "Interval", entry.Interval);
    ReadNumber(key, "IntervalType", entry.IntervalType);
    ReadTime(key, "TimeOnce", entry.TimeOnce);
    ReadTime(key, "TimeStart", entry.TimeStart);
    ReadTime(key, "TimeStop", entry.TimeStop);
    ReadNumber(key, "CheckAllMailSystems", entry.CheckAllMailSystems);
    if (entry.CheckAllMailSystems == 0)
        ReadAccountNames(key, entry);
}

// False for a subkey that is missing or has no EventType; absent values keep
// the entry's defaults.
bool ReadEntry(HKEY scheduleKey, std::uint32_t number, CScheduleEntry& entry)
{
    HKEY key = OpenKey(scheduleKey, CNumberedName(kEntryPrefix, number).text, FALSE);
    if (key == nullptr)
        return false;
    const bool typed = ReadNumber(key, "EventType", entry.EventType);
    if (typed)
        ReadEntryValues(key, entry);
    RegCloseKey(key);
    return typed;
}

void WriteAccountNames(HKEY entryKey, const CScheduleEntry& entry)
{
    WriteDword(entryKey, "Accounts", entry.Accounts.GetCount());
    for (std::uint32_t i = 0; i < entry.Accounts.GetCount(); ++i)
    {
        HKEY key = OpenKey(entryKey, CNumberedName(kNamePrefix, i).text, TRUE);
        if (key == nullptr)
            continue;
        WriteString(key, "Name", entry.AccountName(i));
        RegCloseKey(key);
    }
}

// An entry whose subkey cannot be created is left out; its number stays unused.
void WriteEntry(HKEY scheduleKey, std::uint32_t number, const CScheduleEntry& entry)
{
    HKEY key = OpenKey(scheduleKey, CNumberedName(kEntryPrefix, number).text, TRUE);
    if (key == nullptr)
        return;
    WriteNumber(key, "EventType", entry.EventType);
    WriteNumber(key, "Days", entry.Days);
    WriteNumber(key, "Interval", entry.Interval);
    WriteNumber(key, "IntervalType", entry.IntervalType);
    WriteTime(key, "TimeOnce", entry.TimeOnce);
    WriteTime(key, "TimeStart", entry.TimeStart);
    WriteTime(key, "TimeStop", entry.TimeStop);
    WriteNumber(key, "CheckAllMailSystems", entry.CheckAllMailSystems);
    if (entry.CheckAllMailSystems == 0)
        WriteAccountNames(key, entry);
    RegCloseKey(key);
}

// Each entry is a step of its own; CheckOnStart is the last one.
bool WriteSchedule(HKEY key, const CSchedule& schedule, CSaveSteps& steps)
{
    std::uint32_t number = 0;
    for (const CScheduleEntry* entry = schedule.First(); entry != nullptr; entry = entry->Next())
    {
        const auto writeEntry = [&]
        {
            WriteEntry(key, ++number, *entry);
            return true;
        };
        if (!steps.Run(writeEntry))
            return false;
    }
    return steps.Run([&] { return WriteNumber(key, "CheckOnStart", schedule.CheckOnStart) != FALSE; });
}

} // namespace

// A Count below 1 gives no entries: no scheduled check ever happens.
void CSchedule::Load(HKEY root, const char* keyPath)
{
    HKEY key = nullptr;
    std::uint32_t count = 0;
    const bool counted = OpenNumberedSet(root, keyPath, key, count);
    if (key == nullptr)
        return;
    ReadNumber(key, "CheckOnStart", CheckOnStart);
    if (counted)
    {
        const std::int64_t end = std::int64_t{static_cast<std::int32_t>(count)} + 1;
        for (const std::uint32_t number : NumberedSubkeys(key, kEntryPrefix, 1, end))
        {
            CScheduleEntry entry;
            if (ReadEntry(key, number, entry))
                Append(entry);
        }
    }
    RegCloseKey(key);
    if (!counted)
    {
        Append(CScheduleEntry());
        Save(root, keyPath);
    }
}

BOOL CSchedule::Save(HKEY root, const char* keyPath, unsigned stopAfterSteps) const
{
    std::uint32_t count = 0;
    for (const CScheduleEntry* entry = first; entry != nullptr; entry = entry->next)
        ++count;
    const auto write = [this](HKEY key, CSaveSteps& steps) { return WriteSchedule(key, *this, steps); };
    return ReplaceNumberedSet(root, keyPath, count, write, stopAfterSteps);
}

void LoadSchedule()
{
    g_schedule.Load(HKEY_CURRENT_USER, SchedulePath().c_str());
}

void SaveSchedule()
{
    g_schedule.Save(HKEY_CURRENT_USER, SchedulePath().c_str());
}
