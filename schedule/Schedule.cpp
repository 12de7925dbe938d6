#include "schedule/Schedule.h"

#include "accounts/AccountList.h"

#include <algorithm>
#include <cstdio>
#include <string>

CSchedule g_schedule;

namespace
{

constexpr std::int64_t kMinutesPerDay = 24 * 60;
constexpr std::size_t kDescriptionPartSize = 128;
constexpr const char* kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Monday = 0 ... Sunday = 6.
bool LocalWeekday(ClockSeconds now, int& weekday)
{
    std::tm local{};
    if (!LocalTimeOf(now, local))
        return false;
    weekday = (local.tm_wday + 6) % 7;
    return true;
}

// The steps that the walk of an interval entry takes before its first time
// of day that is not before midnight at the start of the day. Only a start
// stored with negative numbers needs more than one; none of those steps can
// meet the clock, and a stop time that one of them passes is passed by the
// first step after them too, so the walk may go there at once instead of
// stepping there for hours.
std::int64_t FirstStepMinutes(const CScheduleTime& start, std::int64_t step)
{
    const std::int64_t startMinutes = start.MinutesOfDay();
    if (startMinutes + step >= 0)
        return step;
    return (-startMinutes + step - 1) / step * step;
}

bool Holds(const CItemList& selection, const CMailAccount* account)
{
    for (std::uint32_t i = 0; i < selection.GetCount(); ++i)
        if (AccountAt(selection, i) == account)
            return true;
    return false;
}

// A second check of an account in the same run would meet its new mail again
// and count it as announced before anyone was told of it; a name that matches
// no account has nothing to check.
void AddOnce(CItemList& selection, CMailAccount* account)
{
    if (account != nullptr && !Holds(selection, account))
        selection.AddTail(account);
}

void DescribeTimes(const CScheduleEntry& entry, char* out, std::size_t max)
{
    char once[kScheduleTimeTextSize];
    char start[kScheduleTimeTextSize];
    char stop[kScheduleTimeTextSize];
    entry.TimeOnce.Format(once, sizeof once);
    entry.TimeStart.Format(start, sizeof start);
    entry.TimeStop.Format(stop, sizeof stop);
    const bool hours = entry.IntervalType != IntervalMinutes;
    if (entry.EventType == EventOnce)
        std::snprintf(out, max, "Once at %s", once);
    else if (entry.EventType == EventInterval && entry.Interval == 1)
        std::snprintf(out, max, "Every %s from %s to %s", hours ? "hour" : "minute", start, stop);
    else if (entry.EventType == EventInterval)
        std::snprintf(out, max, "Every %d %s from %s to %s", entry.Interval, hours ? "hrs" : "mins", start,
                      stop);
    else
        out[0] = '\0';
}

void DescribeDays(int days, char* out, std::size_t max)
{
    if (days == kEveryDay)
    {
        std::snprintf(out, max, " every day");
        return;
    }
    if (days == kWeekdays)
    {
        std::snprintf(out, max, " weekdays");
        return;
    }
    std::string text = " on [";
    for (int weekday = 0; weekday < 7; ++weekday)
        if (static_cast<unsigned>(days) >> weekday & 1u)
            text += std::string(kDayNames[weekday]) + " ";
    if (text.back() == ' ')
        text.pop_back();
    std::snprintf(out, max, "%s]", text.c_str());
}

} // namespace

bool CScheduleTime::FromClock(ClockSeconds now)
{
    std::tm local{};
    if (!LocalTimeOf(now, local))
        return false;
    SetFrom24Hour(local.tm_hour, local.tm_min);
    return true;
}

std::int64_t CScheduleTime::MinutesOfDay() const
{
    const std::int64_t hours = (hour == 12 ? 0 : std::int64_t{hour}) + (AM ? 0 : 12);
    return hours * 60 + minute;
}

bool CScheduleTime::Advance(std::int64_t minutes)
{
    const std::int64_t total = MinutesOfDay() + minutes;
    if (total >= kMinutesPerDay)
        return true;
    SetFrom24Hour(total / 60, total % 60);
    return false;
}

bool CScheduleTime::operator==(const CScheduleTime& other) const
{
    return hour == other.hour && minute == other.minute && AM == other.AM;
}

bool CScheduleTime::operator<(const CScheduleTime& other) const
{
    return MinutesOfDay() < other.MinutesOfDay();
}

void CScheduleTime::Format(char* out, std::size_t max) const
{
    std::snprintf(out, max, "%d:%.2d%s", hour, minute, AM ? "am" : "pm");
}

void CScheduleTime::SetFrom24Hour(std::int64_t hour24, std::int64_t minuteOfHour)
{
    minute = static_cast<int>(minuteOfHour);
    AM = hour24 > 11 ? 0 : 1;
    if (hour24 == 0 || hour24 == 12)
        hour = 12;
    else
        hour = static_cast<int>(hour24 > 11 ? hour24 - 12 : hour24);
}

CScheduleAccountName::CScheduleAccountName(const char* name)
{
    std::snprintf(text, sizeof text, "%s", name);
}

CScheduleEntry::CScheduleEntry(const CScheduleEntry& other)
    : EventType(other.EventType), Days(other.Days), TimeOnce(other.TimeOnce), TimeStart(other.TimeStart),
      TimeStop(other.TimeStop), Interval(other.Interval), IntervalType(other.IntervalType),
      CheckAllMailSystems(other.CheckAllMailSystems)
{
    CopyAccounts(other);
}

CScheduleEntry& CScheduleEntry::operator=(const CScheduleEntry& other)
{
    if (this == &other)
        return *this;
    EventType = other.EventType;
    Days = other.Days;
    TimeOnce = other.TimeOnce;
    TimeStart = other.TimeStart;
    TimeStop = other.TimeStop;
    Interval = other.Interval;
    IntervalType = other.IntervalType;
    CheckAllMailSystems = other.CheckAllMailSystems;
    ClearAccounts();
    CopyAccounts(other);
    return *this;
}

void CScheduleEntry::Describe(char* out, std::size_t max) const
{
    char times[kDescriptionPartSize];
    char days[kDescriptionPartSize];
    DescribeTimes(*this, times, sizeof times);
    DescribeDays(Days, days, sizeof days);
    std::snprintf(out, max, "%s%s", times, days);
}

bool CScheduleEntry::FiresAt(const CScheduleTime& clock) const
{
    if (EventType == EventOnce)
        return TimeOnce == clock;
    return IntervalFiresAt(clock);
}

bool CScheduleEntry::AddDueAccounts(CItemList& selection, const CItemList& accounts) const
{
    if (CheckAllMailSystems != 0)
    {
        for (std::uint32_t i = 0; i < accounts.GetCount(); ++i)
            AddOnce(selection, AccountAt(accounts, i));
        return true;
    }
    for (std::uint32_t i = 0; i < Accounts.GetCount(); ++i)
        AddOnce(selection, FindAccount(accounts, AccountName(i)));
    return Accounts.GetCount() > 0;
}

bool CScheduleEntry::RunsOn(int weekday) const
{
    return weekday >= 0 && weekday <= 6 && (static_cast<unsigned>(Days) >> weekday & 1u) != 0;
}

void CScheduleEntry::AddAccount(const char* name)
{
    Accounts.AddTail(static_cast<CListItem*>(new CScheduleAccountName(name)));
}

const char* CScheduleEntry::AccountName(std::uint32_t index) const
{
    return static_cast<CScheduleAccountName*>(static_cast<CListItem*>(Accounts.GetAt(index)))->text;
}

void CScheduleEntry::ClearAccounts()
{
    void* item = nullptr;
    while (Accounts.RemoveAt(0, &item))
        delete static_cast<CListItem*>(item);
}

// The walk from the start time, one step at a time, never past midnight and
// never past the stop time; the start time itself fires even when the stop
// time lies before it. A step below one minute would never end the walk, so
// such an entry fires at its start time only.
bool CScheduleEntry::IntervalFiresAt(const CScheduleTime& clock) const
{
    if (TimeStart == clock)
        return true;
    const std::int64_t step = StepMinutes();
    if (step < 1)
        return false;
    CScheduleTime time = TimeStart;
    if (time.Advance(FirstStepMinutes(TimeStart, step)))
        return false;
    while (!(TimeStop < time) && !(clock < time))
    {
        if (time == clock)
            return true;
        if (time.Advance(step))
            return false;
    }
    return false;
}

std::int64_t CScheduleEntry::StepMinutes() const
{
    return IntervalType == IntervalMinutes ? std::int64_t{Interval} : std::int64_t{Interval} * 60;
}

void CScheduleEntry::CopyAccounts(const CScheduleEntry& other)
{
    for (std::uint32_t i = 0; i < other.Accounts.GetCount(); ++i)
        AddAccount(other.AccountName(i));
}

bool CSchedule::CollectDue(ClockSeconds now, CItemList& selection, const CItemList& accounts) const
{
    CScheduleTime clock;
    int weekday = 0;
    if (!clock.FromClock(now) || !LocalWeekday(now, weekday))
        return false;
    bool due = false;
    for (const CScheduleEntry* entry = first; entry != nullptr; entry = entry->next)
        if (entry->RunsOn(weekday) && entry->FiresAt(clock) && entry->AddDueAccounts(selection, accounts))
            due = true;
    return due;
}

bool CSchedule::CollectDueBetween(ClockSeconds after, ClockSeconds until, CItemList& selection,
                                  const CItemList& accounts) const
{
    constexpr ClockSeconds kWeekMinutes = 7 * 24 * 60;
    bool due = false;
    for (ClockSeconds minute = std::max(after + 1, until - kWeekMinutes + 1); minute <= until; ++minute)
        due = CollectDue(minute * 60, selection, accounts) || due;
    return due;
}

CScheduleEntry* CSchedule::Append(const CScheduleEntry& entry)
{
    auto* copy = new CScheduleEntry(entry);
    CScheduleEntry** link = &first;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = copy;
    return copy;
}

void CSchedule::Remove(CScheduleEntry* entry)
{
    for (CScheduleEntry** link = &first; *link != nullptr; link = &(*link)->next)
    {
        if (*link == entry)
        {
            *link = entry->next;
            delete entry;
            return;
        }
    }
}

void CSchedule::Clear()
{
    while (first != nullptr)
    {
        CScheduleEntry* entry = first;
        first = entry->next;
        delete entry;
    }
}
