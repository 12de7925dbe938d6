// The schedule in the settings store. The Schedule key holds Count,
// CheckOnStart and one subkey per entry, "1" to Count; an entry's subkey holds
// its values and, for an entry naming its accounts, Accounts and one subkey
// per name, "Account0" on.
#include "schedule/Schedule.h"

#include "settings/NumberedSet.h"

#include <string>

namespace
{

bool IsStoredNumber(const CSettingsKey& key, const char* name)
{
    std::uint32_t number = 0;
    return ReadDword(key, name, number);
}

bool ChecksAllAccounts(const CSettingsKey& key)
{
    std::int32_t all = 1;
    ReadNumber(key, "CheckAllMailSystems", all);
    return all != 0;
}

// An entry without a numeric EventType is not one the load knows; an entry
// whose number of names cannot be read would lose its names.
bool IsReadableEntry(CSettingsKey& key)
{
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    return IsStoredNumber(key, "EventType") &&
           (ChecksAllAccounts(key) || !key.QueryValue("Accounts", type, data) ||
            IsStoredNumber(key, "Accounts"));
}

constexpr CNumberedSet kScheduleSet{"Schedule", "", 1, IsReadableEntry};
constexpr CNumberedSet kNameSet{"Accounts", "Account", 0, nullptr, "Accounts"};

void ReadTime(const CSettingsKey& key, const char* prefix, CScheduleTime& time)
{
    const std::string name(prefix);
    ReadNumber(key, (name + "H").c_str(), time.hour);
    ReadNumber(key, (name + "M").c_str(), time.minute);
    ReadNumber(key, (name + "AM").c_str(), time.AM);
}

bool WriteTime(CSettingsKey& key, const char* prefix, const CScheduleTime& time)
{
    const std::string name(prefix);
    return WriteNumber(key, (name + "H").c_str(), time.hour) &&
           WriteNumber(key, (name + "M").c_str(), time.minute) &&
           WriteNumber(key, (name + "AM").c_str(), time.AM);
}

// A name subkey without Name gives an empty name.
void ReadAccountNames(CSettingsKey& entryKey, CScheduleEntry& entry, CLogSink& log)
{
    ReadNumberedSet(entryKey, kNameSet, log,
                    [&entry](CSettingsKey& key, std::uint32_t)
                    {
                        char name[kScheduleAccountNameSize] = "";
                        ReadText(key, "Name", name);
                        entry.AddAccount(name);
                    });
}

// Absent values keep the entry's defaults.
void ReadEntry(CSettingsKey& key, CScheduleEntry& entry, CLogSink& log)
{
    ReadNumber(key, "EventType", entry.EventType);
    ReadNumber(key, "Days", entry.Days);
    ReadNumber(key, "Interval", entry.Interval);
    ReadNumber(key, "IntervalType", entry.IntervalType);
    ReadTime(key, "TimeOnce", entry.TimeOnce);
    ReadTime(key, "TimeStart", entry.TimeStart);
    ReadTime(key, "TimeStop", entry.TimeStop);
    ReadNumber(key, "CheckAllMailSystems", entry.CheckAllMailSystems);
    if (entry.CheckAllMailSystems == 0)
        ReadAccountNames(key, entry, log);
}

bool WriteAccountNames(CSettingsKey& entryKey, const CScheduleEntry& entry)
{
    if (!WriteDword(entryKey, kNameSet.countName, entry.Accounts.GetCount()))
        return false;
    for (std::uint32_t i = 0; i < entry.Accounts.GetCount(); ++i)
    {
        auto key = entryKey.OpenSubkey(MemberName(kNameSet, i).c_str(), true);
        if (key == nullptr || !WriteString(*key, "Name", entry.AccountName(i)))
            return false;
    }
    return true;
}

bool WriteEntry(CSettingsKey& key, const CScheduleEntry& entry)
{
    return WriteNumber(key, "EventType", entry.EventType) && WriteNumber(key, "Days", entry.Days) &&
           WriteNumber(key, "Interval", entry.Interval) &&
           WriteNumber(key, "IntervalType", entry.IntervalType) &&
           WriteTime(key, "TimeOnce", entry.TimeOnce) && WriteTime(key, "TimeStart", entry.TimeStart) &&
           WriteTime(key, "TimeStop", entry.TimeStop) &&
           WriteNumber(key, "CheckAllMailSystems", entry.CheckAllMailSystems) &&
           (entry.CheckAllMailSystems != 0 || WriteAccountNames(key, entry));
}

} // namespace

// A Count below 1 gives no entries: no scheduled check ever happens. A Count
// that cannot be read gives none either, and no new entry replaces the
// stored ones.
void CSchedule::Load(CSettingsKey& settingsKey, CLogSink& log)
{
    const CLoadedSet loaded = LoadNumberedSet(settingsKey, kScheduleSet, log,
                                              [this, &log](CSettingsKey& key, std::uint32_t)
                                              {
                                                  CScheduleEntry entry;
                                                  ReadEntry(key, entry, log);
                                                  Append(entry);
                                              });
    if (loaded.key != nullptr)
        ReadNumber(*loaded.key, "CheckOnStart", CheckOnStart);
    if (loaded.state == NumberedSetState::Missing)
    {
        Append(CScheduleEntry());
        Save(settingsKey, log);
    }
}

bool CSchedule::Save(CSettingsKey& settingsKey, CLogSink& log) const
{
    return SaveNumberedSet(settingsKey, kScheduleSet, log,
                           [this](CNumberedSetWriter& writer)
                           {
                               for (const CScheduleEntry* entry = first; entry != nullptr;
                                    entry = entry->next)
                               {
                                   auto key = writer.AddMember();
                                   if (key == nullptr || !WriteEntry(*key, *entry))
                                       return false;
                               }
                               return WriteNumber(writer.Key(), "CheckOnStart", CheckOnStart);
                           });
}
