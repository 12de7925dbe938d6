// The check schedule: entries that say on which days, at which times of day
// and for which accounts a check runs by itself, and the evaluation that the
// main window's clock asks for once a minute.
//
// The evaluation takes the time as an argument; loading and saving go
// through the settings store.
#ifndef QUORBINET_SCHEDULE_SCHEDULE_H
#define QUORBINET_SCHEDULE_SCHEDULE_H

#include "base/Clock.h"
#include "base/LogSink.h"
#include "settings/ItemList.h"
#include "settings/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

// The values of CScheduleEntry::EventType.
enum ScheduleEventType
{
    EventOnce = 0,
    EventInterval = 1,
};

// The values of CScheduleEntry::IntervalType.
enum ScheduleIntervalType
{
    IntervalMinutes = 0,
    IntervalHours = 1,
};

// CScheduleEntry::Days: bit 0 is Monday, bit 6 Sunday.
constexpr int kEveryDay = 127;
constexpr int kWeekdays = 31;

// Holds the longest text CScheduleTime::Format writes, odd stored numbers included.
constexpr std::size_t kScheduleTimeTextSize = 32;
// Holds a name of at most 59 characters and its terminator.
constexpr std::size_t kScheduleAccountNameSize = 60;

// A time of day in the 12-hour form in which the user enters it. Stored
// times may hold any numbers; a time with an hour outside 1 to 12 or a minute
// outside 0 to 59 never equals a clock time.
class CScheduleTime
{
  public:
    CScheduleTime() = default;
    CScheduleTime(int hourValue, int minuteValue, int am) : hour(hourValue), minute(minuteValue), AM(am) {}
    CScheduleTime(const CScheduleTime&) = default;
    CScheduleTime& operator=(const CScheduleTime&) = default;
    virtual ~CScheduleTime() = default;

    // Sets the time from the local time of now; false, the time unchanged,
    // when now has no local time.
    bool FromClock(ClockSeconds now);
    // 0 to 1439 for a clock time; wide enough for any stored fields.
    std::int64_t MinutesOfDay() const;
    // Adds the minutes; true, the time unchanged, when the sum would reach or
    // pass midnight.
    bool Advance(std::int64_t minutes);
    // Field by field: 0:00am is not 12:00am although both are minute 0.
    bool operator==(const CScheduleTime& other) const;
    bool operator!=(const CScheduleTime& other) const { return !(*this == other); }
    // By minutes of day.
    bool operator<(const CScheduleTime& other) const;
    // As in 9:05am or 12:00pm, cut to max - 1 characters.
    void Format(char* out, std::size_t max) const;

    // 1 to 12 as entered.
    int hour = 12;
    int minute = 0;
    // Nonzero: am. 12 am is midnight, 12 pm noon.
    int AM = 1;

  private:
    void SetFrom24Hour(std::int64_t hour24, std::int64_t minuteOfHour);
};

// One account name of an entry.
class CScheduleAccountName : public CListItem
{
  public:
    // Longer names are cut to kScheduleAccountNameSize - 1 characters.
    explicit CScheduleAccountName(const char* name);

    char text[kScheduleAccountNameSize];
};

// One entry of the schedule. A new entry checks all accounts every 10 minutes
// from 12:00am to 11:59pm, every day.
class CScheduleEntry
{
  public:
    CScheduleEntry() = default;
    // Copies every field and every name; the copy belongs to no schedule.
    CScheduleEntry(const CScheduleEntry& other);
    // Copies every field and every name; the entry keeps its place in its schedule.
    CScheduleEntry& operator=(const CScheduleEntry& other);
    virtual ~CScheduleEntry() = default;

    // The one-line description, as in "Every 10 mins from 12:00am to 11:59pm
    // every day", cut to max - 1 characters.
    void Describe(char* out, std::size_t max) const;
    // Whether the entry fires in the minute of clock, whatever the day.
    bool FiresAt(const CScheduleTime& clock) const;
    // For an entry that fires: appends to selection the accounts it checks
    // that selection does not hold yet: every account of accounts for an entry
    // for all accounts, else for each name in order the first account with
    // exactly that name (a name of no account appends nothing). True when the
    // entry leads to a check: one with no names gives false.
    bool AddDueAccounts(CItemList& selection, const CItemList& accounts) const;
    // 0 = Monday to 6 = Sunday; false for any other weekday.
    bool RunsOn(int weekday) const;

    void AddAccount(const char* name);
    const char* AccountName(std::uint32_t index) const;
    void ClearAccounts();

    CScheduleEntry* Next() const { return next; }

    int EventType = EventInterval;
    int Days = kEveryDay;
    CScheduleTime TimeOnce;
    CScheduleTime TimeStart;
    // The last time an interval entry may fire.
    CScheduleTime TimeStop{11, 59, 0};
    int Interval = 10;
    int IntervalType = IntervalMinutes;
    int CheckAllMailSystems = 1;
    // The names to check when CheckAllMailSystems is 0; CScheduleAccountName
    // items, owned.
    CItemList Accounts{true};

  private:
    friend class CSchedule;

    bool IntervalFiresAt(const CScheduleTime& clock) const;
    std::int64_t StepMinutes() const;
    void CopyAccounts(const CScheduleEntry& other);

    CScheduleEntry* next = nullptr;
};

// The entries in order; owns them.
class CSchedule
{
  public:
    CSchedule() = default;
    CSchedule(const CSchedule&) = delete;
    CSchedule& operator=(const CSchedule&) = delete;
    ~CSchedule() { Clear(); }

    // Appends the entries stored in the Schedule key below settingsKey, and
    // takes its CheckOnStart. When nothing was ever stored there, appends
    // one new entry and saves the schedule. What cannot be loaded is
    // reported to log and kept as stored.
    void Load(CSettingsKey& settingsKey, CLogSink& log);
    // Replaces the Schedule key below settingsKey by the schedule, keeping
    // the stored entries that cannot be loaded. An interruption at any point
    // leaves either the schedule stored before or the new one loadable in
    // full. True when the new one is stored; false, the stored one left as
    // it was, when a write failed or the stored one cannot be loaded.
    bool Save(CSettingsKey& settingsKey, CLogSink& log) const;

    // True when a check is due in the minute of now (local time). The
    // accounts of the due entries are appended to selection, each once and
    // all of accounts when one of them checks all accounts; the check takes
    // exactly those, so a due entry whose names match no account checks none.
    bool CollectDue(ClockSeconds now, CItemList& selection, const CItemList& accounts) const;
    // As CollectDue for every minute after the minute after and up to the
    // minute until, both counted from the epoch, the last week at most: the
    // minutes a sleeping computer let pass.
    bool CollectDueBetween(ClockSeconds after, ClockSeconds until, CItemList& selection,
                           const CItemList& accounts) const;

    // Appends a copy of entry at the end and returns the copy.
    CScheduleEntry* Append(const CScheduleEntry& entry);
    // Unlinks and destroys entry, found by identity; an entry that is not in
    // the schedule is left alone.
    void Remove(CScheduleEntry* entry);
    // Destroys every entry; CheckOnStart stays.
    void Clear();

    CScheduleEntry* First() const { return first; }

    // Nonzero: check all accounts as soon as the program has started.
    int CheckOnStart = 0;

  private:
    CScheduleEntry* first = nullptr;
};

// The process's schedule, empty until the settings are loaded.
extern CSchedule g_schedule;

#endif
