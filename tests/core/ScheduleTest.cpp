// The schedule's evaluation, against a fixed local clock.
#include "schedule/Schedule.h"

#include "accounts/AccountList.h"
#include "accounts/MailAccount.h"
#include "base/Clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Days of June 2024.
constexpr int kSaturday = 1;
constexpr int kMonday = 3;
constexpr int kMinutesPerDay = 24 * 60;

// Minutes since midnight, the unit of all expected times here: At(23, 50) is 1430.
constexpr int At(int hour24, int minute)
{
    return hour24 * 60 + minute;
}

// A tm counts years from 1900 and months from 0. The negative tm_isdst leaves it open whether
// daylight saving time applies, so the minute given is the one the local clock shows.
ClockSeconds LocalDate(int year, int month, int day, int minuteOfDay)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = minuteOfDay / 60;
    local.tm_min = minuteOfDay % 60;
    local.tm_isdst = -1;
    return SecondsOfLocalTime(local);
}

ClockSeconds LocalClock(int day, int minuteOfDay)
{
    return LocalDate(2024, 6, day, minuteOfDay);
}

// Works out the twelve-hour text without CScheduleTime, so the expected times do not depend on the
// code under test. Minute 0 gives 12:00am, 720 gives 12:00pm and 810 gives 1:30pm.
std::string ClockText(int minuteOfDay)
{
    const int hour24 = minuteOfDay / 60;
    const int hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d%s", hour12, minuteOfDay % 60, hour24 < 12 ? "am" : "pm");
    return text;
}

// The clock times from first to last, step minutes apart.
std::vector<std::string> Series(int first, int step, int last)
{
    // last is included if a step lands on it, as in Series(0, 10, 1430). step must be above 0, or
    // the loop does not end.
    std::vector<std::string> times;
    for (int minute = first; minute <= last; minute += step)
        times.push_back(ClockText(minute));
    return times;
}

// Every minute of the day at which a schedule holding only entry has a check due.
std::vector<std::string> DueTimes(const CScheduleEntry& entry, int day)
{
    CSchedule schedule;
    schedule.Append(entry);
    const CItemList noAccounts;
    std::vector<std::string> times;
    // Asks for each of the 1440 minutes, so a check at a wrong minute shows up just as a missing
    // one does.
    for (int minute = 0; minute < kMinutesPerDay; ++minute)
    {
        // A new selection for each minute, so no minute sees what an earlier one collected. With
        // no accounts it stays empty, and only the returned value counts.
        CItemList selection;
        if (schedule.CollectDue(LocalClock(day, minute), selection, noAccounts))
            times.push_back(ClockText(minute));
    }
    return times;
}

// Neither Am nor Pm limits its numbers; cases such as Am(0, 0) and Pm(13, 0) use them to build
// times that no clock shows.
CScheduleTime Am(int hour, int minute)
{
    return CScheduleTime(hour, minute, 1);
}

CScheduleTime Pm(int hour, int minute)
{
    return CScheduleTime(hour, minute, 0);
}

// Days and CheckAllMailSystems keep the values of a new entry, so the result runs every day for
// all accounts until OnDays or Naming changes it.
CScheduleEntry Every(int interval, int intervalType, const CScheduleTime& start, const CScheduleTime& stop)
{
    CScheduleEntry entry;
    entry.Interval = interval;
    entry.IntervalType = intervalType;
    entry.TimeStart = start;
    entry.TimeStop = stop;
    return entry;
}

CScheduleEntry Once(const CScheduleTime& at)
{
    CScheduleEntry entry;
    entry.EventType = EventOnce;
    entry.TimeOnce = at;
    return entry;
}

// Takes the entry by value and returns the changed copy, as WithEventType and Naming do, so the
// calls can be nested and shared entries such as kAllAt9 stay as they are.
CScheduleEntry OnDays(CScheduleEntry entry, int days)
{
    entry.Days = days;
    return entry;
}

CScheduleEntry WithEventType(CScheduleEntry entry, int eventType)
{
    entry.EventType = eventType;
    return entry;
}

CScheduleEntry Naming(CScheduleEntry entry, const std::vector<const char*>& names)
{
    // Names count only while not all accounts are checked, so the flag has to go to 0. With an
    // empty list the entry then checks nothing at all.
    entry.CheckAllMailSystems = 0;
    for (const char* name : names)
        entry.AddAccount(name);
    return entry;
}

struct CDueCase
{
    const char* label;
    CScheduleEntry entry;
    int day;
    // The complete list for the day in clock order; an empty list means that the entry is never
    // due on that day.
    std::vector<std::string> due;
};

// GoogleTest finds this function by the type of its argument and prints the label for a failed
// case instead of the raw bytes of the struct.
void PrintTo(const CDueCase& c, std::ostream* out)
{
    *out << c.label;
}

class CollectDueTest : public testing::TestWithParam<CDueCase>
{
};

TEST_P(CollectDueTest, IsDueAtExactlyTheseMinutes)
{
    const CDueCase& c = GetParam();
    EXPECT_EQ(DueTimes(c.entry, c.day), c.due);
}

// An interval entry walks from its start in steps while it is not past its stop. From 8:00am every
// 2 hours to 5:00pm, the last check is at 4:00pm, because 6:00pm lies beyond. A start after the
// stop still gives the start itself, and so does an interval of 0 or less, which has no next step.
std::vector<CDueCase> DueCases()
{
    // Times out of range never match as they stand, but steps from them do. 9:75am is minute 615
    // and is not due itself; 30 minutes later, 645 is 10:45am, and 675 is past 11:00am. Hour -1 is
    // minute -60: steps of 25 reach -35 and -10, which no clock shows, then 15 and 40, and 65 is
    // past 1:00am.
    return {
        {"new entry: every 10 minutes all day", CScheduleEntry(), kMonday, Series(0, 10, At(23, 50))},
        {"every 30 minutes to a stop time that is included",
         Every(30, IntervalMinutes, Am(9, 0), Am(10, 0)),
         kMonday,
         {"9:00am", "9:30am", "10:00am"}},
        {"every 2 hours from 8 am to 5 pm",
         Every(2, IntervalHours, Am(8, 0), Pm(5, 0)),
         kMonday,
         {"8:00am", "10:00am", "12:00pm", "2:00pm", "4:00pm"}},
        {"steps count from the start time", Every(10, IntervalMinutes, Am(9, 5), Pm(11, 59)), kMonday,
         Series(At(9, 5), 10, At(23, 55))},
        {"stop before start: the start time only",
         Every(10, IntervalMinutes, Pm(9, 0), Am(2, 0)),
         kMonday,
         {"9:00pm"}},
        {"the walk ends at midnight", Every(5, IntervalHours, Pm(10, 0), Pm(11, 59)), kMonday, {"10:00pm"}},
        {"once at midnight", Once(Am(12, 0)), kMonday, {"12:00am"}},
        {"once at noon", Once(Pm(12, 0)), kMonday, {"12:00pm"}},
        {"days 0: never", OnDays(CScheduleEntry(), 0), kMonday, {}},
        {"days 96 on a Saturday", OnDays(Once(Am(7, 30)), 96), kSaturday, {"7:30am"}},
        {"days 96 on a Monday", OnDays(Once(Am(7, 30)), 96), kMonday, {}},
        {"weekdays on a Saturday", OnDays(Once(Am(7, 30)), kWeekdays), kSaturday, {}},
        {"weekdays on a Monday", OnDays(Once(Am(7, 30)), kWeekdays), kMonday, {"7:30am"}},
        {"an unknown EventType walks like an interval",
         WithEventType(Every(30, IntervalMinutes, Am(9, 0), Am(10, 0)), 5),
         kMonday,
         {"9:00am", "9:30am", "10:00am"}},
        {"once at hour 0", Once(Am(0, 0)), kMonday, {}},
        {"once at hour 13", Once(Pm(13, 0)), kMonday, {}},
        {"once at minute 60", Once(Am(7, 60)), kMonday, {}},
        {"once with an AM flag of 2", Once(CScheduleTime(7, 30, 2)), kMonday, {}},
        {"start at hour 0: the normalised times after the first step",
         Every(10, IntervalMinutes, Am(0, 0), Am(12, 30)),
         kMonday,
         {"12:10am", "12:20am", "12:30am"}},
        {"start at minute 75", Every(30, IntervalMinutes, Am(9, 75), Am(11, 0)), kMonday, {"10:45am"}},
        {"start at hour 13 pm lies past midnight",
         Every(10, IntervalMinutes, Pm(13, 0), Pm(11, 59)),
         kMonday,
         {}},
        {"start at hour -1: steps before the day never fire",
         Every(25, IntervalMinutes, Am(-1, 0), Am(1, 0)),
         kMonday,
         {"12:15am", "12:40am"}},
        {"start at the lowest numbers, every minute",
         Every(1, IntervalMinutes, Am(INT_MIN, INT_MIN), Am(12, 2)),
         kMonday,
         {"12:00am", "12:01am", "12:02am"}},
        {"the largest interval in hours",
         Every(INT_MAX, IntervalHours, Am(9, 0), Pm(11, 59)),
         kMonday,
         {"9:00am"}},
        {"interval 0: the start time only",
         Every(0, IntervalMinutes, Am(9, 0), Pm(5, 0)),
         kMonday,
         {"9:00am"}},
        {"negative interval: the start time only",
         Every(-5, IntervalMinutes, Am(9, 0), Pm(5, 0)),
         kMonday,
         {"9:00am"}},
        {"lowest interval in hours: the start time only",
         Every(INT_MIN, IntervalHours, Am(9, 0), Pm(5, 0)),
         kMonday,
         {"9:00am"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, CollectDueTest, testing::ValuesIn(DueCases()));

// Accounts A and B, and what a schedule of entries all due at 9:00am collects:
// the accounts that the check takes, each once.
struct CSelectionCase
{
    const char* label;
    std::vector<CScheduleEntry> entries;
    // Separate from the selection, because the two can disagree: an entry naming only a deleted
    // account is due with nothing to check, while an entry naming no account is not due.
    bool due;
    std::vector<std::string> selection;
};

void PrintTo(const CSelectionCase& c, std::ostream* out)
{
    *out << c.label;
}

// Each case gets its own two accounts, so a selection can be checked by name without any settings
// or mail system behind it.
class SelectionTest : public testing::TestWithParam<CSelectionCase>
{
  protected:
    SelectionTest()
    {
        // The order matters: an entry for all accounts collects them in list order, which the
        // cases expect as A, B.
        for (const char* name : {"A", "B"})
        {
            CMailAccount* account = CreateAccount(MailSystemPop3);
            std::strcpy(account->Name, name);
            accounts.AddTail(account);
        }
    }

    static std::vector<std::string> Names(const CItemList& selection)
    {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < selection.GetCount(); ++i)
        {
            const auto* account = AccountAt(selection, i);
            // A std::string must not be built from a null pointer, so a position without an
            // account becomes a text that no case expects, and the comparison fails readably.
            names.push_back(account != nullptr ? account->Name : "(null)");
        }
        return names;
    }

    CItemList accounts{true};
};

TEST_P(SelectionTest, CollectsEachAccountOfTheDueEntriesOnce)
{
    const CSelectionCase& c = GetParam();
    CSchedule schedule;
    // The entries are appended in the order of the case, since the order of the selection depends
    // on which entry comes first.
    for (const CScheduleEntry& entry : c.entries)
        schedule.Append(entry);
    CItemList selection;
    EXPECT_EQ(schedule.CollectDue(LocalClock(kMonday, At(9, 0)), selection, accounts), c.due);
    EXPECT_EQ(Names(selection), c.selection);
}

// Has no names and keeps the new entry's CheckAllMailSystems, so it stands for all accounts until
// Naming restricts a copy of it.
const CScheduleEntry kAllAt9 = Once(Am(9, 0));

// Entries add to one selection in turn, and an account already in it is not added again. With B
// named first and all accounts after, B is taken, then A is added and B is passed over, giving B,
// A. A name without an account adds nothing and never widens the check to all accounts; "a" is
// such a name, as A differs in case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionTest,
    testing::Values(
        CSelectionCase{"all accounts", {kAllAt9}, true, {"A", "B"}},
        CSelectionCase{"all accounts and A: still all", {kAllAt9, Naming(kAllAt9, {"A"})}, true, {"A", "B"}},
        CSelectionCase{"A and all accounts: still all", {Naming(kAllAt9, {"B"}), kAllAt9}, true, {"B", "A"}},
        CSelectionCase{"names in their order", {Naming(kAllAt9, {"B", "A"})}, true, {"B", "A"}},
        CSelectionCase{
            "a deleted account: checks nothing, no fall-back to all", {Naming(kAllAt9, {"Gone"})}, true, {}},
        CSelectionCase{"names compared with case", {Naming(kAllAt9, {"a"})}, true, {}},
        CSelectionCase{"no names: no check", {Naming(kAllAt9, {})}, false, {}},
        CSelectionCase{"an account named by two entries comes once",
                       {Naming(kAllAt9, {"A", "B"}), Naming(kAllAt9, {"A"})},
                       true,
                       {"A", "B"}},
        CSelectionCase{
            "an account named twice in one entry comes once", {Naming(kAllAt9, {"B", "B"})}, true, {"B"}},
        CSelectionCase{"an entry that is not due collects nothing",
                       {Naming(Once(Am(9, 1)), {"A"}), Naming(kAllAt9, {"B"})},
                       true,
                       {"B"}},
        CSelectionCase{"nothing due", {Naming(Once(Am(9, 1)), {"A"}), Once(Am(9, 1))}, false, {}}));

// Days bits of CScheduleEntry.
constexpr int kMondays = 1 << 0;
// The bits run from Monday as bit 0 to Sunday as bit 6, so Tuesday is 2 and Sunday is 64.
constexpr int kTuesdays = 1 << 1;
constexpr int kSundays = 1 << 6;

struct CLateDateCase
{
    const char* label;
    int year;
    int month;
    int day;
    int minuteOfDay;
    // The bits the entry runs on, not the weekday of the date; the two differ on purpose in the
    // cases that expect no check.
    int days;
    bool due;
};

void PrintTo(const CLateDateCase& c, std::ostream* out)
{
    *out << c.label;
}

// Both tests below run over the same dates, so the single-minute call and the call over a span
// must agree on each.
class LateDateTest : public testing::TestWithParam<CLateDateCase>
{
};

// The clock passes 03:14:07 universal time on 2038/01/19, the end of a 32-bit
// count of seconds.
TEST_P(LateDateTest, CollectDueKnowsTheDayAndMinute)
{
    const CLateDateCase& c = GetParam();
    CSchedule schedule;
    schedule.Append(OnDays(Once(Am(9, 0)), c.days));
    CItemList selection;
    const CItemList noAccounts;
    EXPECT_EQ(schedule.CollectDue(LocalDate(c.year, c.month, c.day, c.minuteOfDay), selection, noAccounts),
              c.due);
}

TEST_P(LateDateTest, CollectDueBetweenCatchesUpTheMinute)
{
    const CLateDateCase& c = GetParam();
    CSchedule schedule;
    schedule.Append(OnDays(Once(Am(9, 0)), c.days));
    CItemList selection;
    const CItemList noAccounts;
    // CollectDueBetween counts in whole minutes, so the seconds are divided by 60. The first
    // minute is excluded: in the case at 9:01 the span starts at 9:00, when the entry would be
    // due, and still no check is expected.
    const ClockSeconds minute = LocalDate(c.year, c.month, c.day, c.minuteOfDay) / 60;
    EXPECT_EQ(schedule.CollectDueBetween(minute - 1, minute, selection, noAccounts), c.due);
}

// Each weekday is tried with its own bit and with a wrong one, so a date shifted by a day fails
// either way. The case at 21:00 shows that 9:00am is not mistaken for 9:00pm. 2100 is divisible by
// 100 but not by 400 and so has no leap day: Sunday, February 28 is followed by Monday, March 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LateDateTest,
    testing::Values(CLateDateCase{"2038/01/18, a Monday", 2038, 1, 18, At(9, 0), kMondays, true},
                    CLateDateCase{"2038/01/19, a Tuesday", 2038, 1, 19, At(9, 0), kTuesdays, true},
                    CLateDateCase{"2038/01/19 is no Monday", 2038, 1, 19, At(9, 0), kMondays, false},
                    CLateDateCase{"2040/06/04, a Monday", 2040, 6, 4, At(9, 0), kMondays, true},
                    CLateDateCase{"2040/06/04 at a minute past", 2040, 6, 4, At(9, 1), kMondays, false},
                    CLateDateCase{"2040/06/04 in the evening", 2040, 6, 4, At(21, 0), kMondays, false},
                    CLateDateCase{"2040/06/05 is no Monday", 2040, 6, 5, At(9, 0), kMondays, false},
                    CLateDateCase{"2100/02/28, a Sunday", 2100, 2, 28, At(9, 0), kSundays, true},
                    CLateDateCase{"2100/03/01, a Monday: no leap day", 2100, 3, 1, At(9, 0), kMondays, true},
                    CLateDateCase{"2100/03/01 is no Sunday", 2100, 3, 1, At(9, 0), kSundays, false}));

TEST(CollectDueTest, EmptyScheduleIsNeverDue)
{
    CSchedule schedule;
    CItemList selection;
    const CItemList accounts;
    // Midnight is a minute at which a new entry would be due, so the answer can only come from the
    // missing entries.
    EXPECT_FALSE(schedule.CollectDue(LocalClock(kMonday, At(0, 0)), selection, accounts));
}

struct CDescribeCase
{
    const char* label;
    CScheduleEntry entry;
    const char* text;
};

void PrintTo(const CDescribeCase& c, std::ostream* out)
{
    *out << c.label;
}

class DescribeTest : public testing::TestWithParam<CDescribeCase>
{
};

TEST_P(DescribeTest, WritesTheLine)
{
    const CDescribeCase& c = GetParam();
    char text[100];
    // Filled with a character other than null, so the text ends only where Describe itself has put
    // a terminating null.
    std::memset(text, 'x', sizeof text);
    c.entry.Describe(text, sizeof text);
    EXPECT_STREQ(text, c.text);
}

// Days 1 | 4 | 16 are Monday, Wednesday and Friday. The full set and the weekdays have words of
// their own, other sets are listed, and none gives []. An interval of 1 drops the number. The day
// part brings its own leading space, which is all that stands before it for an unknown EventType.
// Odd numbers are written as stored, not normalised: Am(0, 5) gives 0:05am.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeTest,
    testing::Values(
        CDescribeCase{"new entry", CScheduleEntry(), "Every 10 mins from 12:00am to 11:59pm every day"},
        CDescribeCase{"once on weekdays", OnDays(Once(Am(7, 30)), kWeekdays), "Once at 7:30am weekdays"},
        CDescribeCase{"every hour on some days",
                      OnDays(Every(1, IntervalHours, Am(9, 0), Pm(5, 0)), 1 | 4 | 16),
                      "Every hour from 9:00am to 5:00pm on [Mon Wed Fri]"},
        CDescribeCase{"every minute", Every(1, IntervalMinutes, Am(9, 5), Am(9, 30)),
                      "Every minute from 9:05am to 9:30am every day"},
        CDescribeCase{"every 2 hours", Every(2, IntervalHours, Am(8, 0), Pm(5, 0)),
                      "Every 2 hrs from 8:00am to 5:00pm every day"},
        CDescribeCase{"days 0", OnDays(CScheduleEntry(), 0), "Every 10 mins from 12:00am to 11:59pm on []"},
        CDescribeCase{"days 96", OnDays(CScheduleEntry(), 96),
                      "Every 10 mins from 12:00am to 11:59pm on [Sat Sun]"},
        CDescribeCase{"days 1", OnDays(Once(Pm(12, 0)), 1), "Once at 12:00pm on [Mon]"},
        CDescribeCase{"an unknown EventType has no time part", WithEventType(CScheduleEntry(), 2),
                      " every day"},
        CDescribeCase{"odd stored numbers",
                      Every(-1, IntervalMinutes, Am(0, 5), CScheduleTime(INT_MIN, INT_MIN, 0)),
                      "Every -1 mins from 0:05am to -2147483648:-2147483648pm every day"}));

TEST(DescribeTest, CutsTheLineToTheBuffer)
{
    const CScheduleEntry entry;
    char text[10];
    std::memset(text, 'x', sizeof text);
    // Ten places hold nine characters and the null, so the cut falls right after the space behind
    // 10. A size of 1 leaves room for the null alone.
    entry.Describe(text, 10);
    EXPECT_STREQ(text, "Every 10 ");
    entry.Describe(text, 1);
    EXPECT_STREQ(text, "");
}

TEST(ScheduleTimeTest, FromClockGivesTheTwelveHourForm)
{
    struct
    {
        int minuteOfDay;
        CScheduleTime expected;
    } const cases[] = {
        {At(0, 0), Am(12, 0)},  {At(0, 5), Am(12, 5)},   {At(11, 59), Am(11, 59)},
        {At(12, 0), Pm(12, 0)}, {At(13, 30), Pm(1, 30)}, {At(23, 59), Pm(11, 59)},
    };
    for (const auto& c : cases)
    {
        // Starts from a value that equals none of the expected ones, so a FromClock that changed
        // nothing would be noticed.
        CScheduleTime time(0, 0, 0);
        ASSERT_TRUE(time.FromClock(LocalClock(kMonday, c.minuteOfDay)));
        // Equality compares the fields, so this checks the twelve-hour form itself; the line after
        // it checks that the form leads back to the same minute.
        EXPECT_EQ(time, c.expected) << ClockText(c.minuteOfDay);
        EXPECT_EQ(time.MinutesOfDay(), c.minuteOfDay) << ClockText(c.minuteOfDay);
    }
}

// Advance returns true when the step would reach midnight, and then leaves the time alone. From
// 11:30am, 30 minutes give 720, which is 12:00pm; 719 more give 1439, the last minute of the day;
// one more would be 1440. A caller has to look at the result, as an unchanged time alone would
// make a loop run forever.
TEST(ScheduleTimeTest, AdvanceStopsShortOfMidnight)
{
    CScheduleTime time = Am(11, 30);
    EXPECT_FALSE(time.Advance(30));
    EXPECT_EQ(time, Pm(12, 0));
    EXPECT_FALSE(time.Advance(11 * 60 + 59));
    EXPECT_EQ(time, Pm(11, 59));
    EXPECT_TRUE(time.Advance(1));
    EXPECT_EQ(time, Pm(11, 59)) << "a step to midnight changes nothing";
    EXPECT_TRUE(time.Advance(10 * 24 * 60));
    EXPECT_EQ(time, Pm(11, 59));
}

TEST(ScheduleTimeTest, EqualityIsByFieldsOrderByMinutes)
{
    // Both are minute 0, yet their fields differ. Two times can therefore be unequal with neither
    // before the other, so "not less" must not be read as "equal".
    EXPECT_EQ(Am(12, 0).MinutesOfDay(), Am(0, 0).MinutesOfDay());
    EXPECT_NE(Am(12, 0), Am(0, 0));
    EXPECT_FALSE(Am(12, 0) < Am(0, 0));
    EXPECT_FALSE(Am(0, 0) < Am(12, 0));
    EXPECT_TRUE(Am(11, 59) < Pm(12, 0));
    // The order goes by the minutes, 720 against 780; the bare hours 12 and 1 would give the
    // opposite answer.
    EXPECT_TRUE(Pm(12, 0) < Pm(1, 0));
    EXPECT_TRUE(Am(12, 59) < Am(1, 0));
}

TEST(ScheduleTimeTest, FormatPadsTheMinute)
{
    char text[kScheduleTimeTextSize];
    Am(9, 5).Format(text, sizeof text);
    EXPECT_STREQ(text, "9:05am");
    Pm(12, 0).Format(text, sizeof text);
    EXPECT_STREQ(text, "12:00pm");
    // Three places hold two characters and the null, so the text is cut rather than written past
    // the size given.
    Pm(12, 0).Format(text, 3);
    EXPECT_STREQ(text, "12");
}

TEST(ScheduleEntryTest, RunsOnItsDaysOnly)
{
    const CScheduleEntry weekend = OnDays(CScheduleEntry(), 96);
    // Weekdays count from 0 for Monday, so 5 and 6 are the weekend. -1 and 7 lie just outside the
    // week and must be refused without an error.
    for (int weekday = -1; weekday <= 7; ++weekday)
        EXPECT_EQ(weekend.RunsOn(weekday), weekday == 5 || weekday == 6) << weekday;
    // -1 has every bit set, even one for a weekday 7. The refusal of 7 must therefore come from
    // the range of the weekday, not from a missing bit.
    const CScheduleEntry allBits = OnDays(CScheduleEntry(), -1);
    EXPECT_TRUE(allBits.RunsOn(6));
    EXPECT_FALSE(allBits.RunsOn(7));
}

TEST(ScheduleEntryTest, CopiesOwnTheirNames)
{
    // Held by a pointer so that it can be destroyed before the copies are read; names shared with
    // it would then be gone.
    auto original = std::make_unique<CScheduleEntry>(Naming(Once(Am(7, 30)), {"A", "B"}));
    CScheduleEntry copy(*original);
    // Already has a name of its own, which the assignment must replace; adding to it would give
    // three names instead of two.
    CScheduleEntry assigned = Naming(CScheduleEntry(), {"C"});
    assigned = *original;
    original.reset();
    for (const CScheduleEntry* entry : {&copy, &assigned})
    {
        ASSERT_EQ(entry->Accounts.GetCount(), 2u);
        EXPECT_STREQ(entry->AccountName(0), "A");
        EXPECT_STREQ(entry->AccountName(1), "B");
        EXPECT_EQ(entry->TimeOnce, Am(7, 30));
        EXPECT_EQ(entry->CheckAllMailSystems, 0);
    }
    const CScheduleEntry& same = assigned;
    // Assigning an entry to itself must keep its names, which would be lost if the old ones were
    // cleared before the copy.
    assigned = same;
    EXPECT_EQ(assigned.Accounts.GetCount(), 2u);
}

TEST(ScheduleEntryTest, LongNamesAreCut)
{
    const std::string name(80, 'n');
    CScheduleEntry entry;
    entry.AddAccount(name.c_str());
    // AddAccount cuts a long name to the size less its null, unlike a load, where a stored name
    // that is too long comes back empty.
    EXPECT_EQ(std::string(entry.AccountName(0)), name.substr(0, kScheduleAccountNameSize - 1));
}

// Collects addresses, not contents, so the tests can tell which entry is at which place even when
// all entries are alike.
std::vector<const CScheduleEntry*> Entries(const CSchedule& schedule)
{
    std::vector<const CScheduleEntry*> entries;
    for (const CScheduleEntry* entry = schedule.First(); entry != nullptr; entry = entry->Next())
        entries.push_back(entry);
    return entries;
}

TEST(ScheduleListTest, AppendAddsCopiesAtTheEnd)
{
    CSchedule schedule;
    const CScheduleEntry entry = Naming(Once(Am(7, 30)), {"A"});
    // The pointer returned is to the schedule's own copy, so the same entry can be appended twice
    // and gives two separate entries.
    CScheduleEntry* first = schedule.Append(entry);
    CScheduleEntry* second = schedule.Append(entry);
    EXPECT_NE(first, &entry);
    EXPECT_NE(first, second);
    EXPECT_EQ(Entries(schedule), (std::vector<const CScheduleEntry*>{first, second}));
    EXPECT_STREQ(second->AccountName(0), "A");
}

TEST(ScheduleListTest, RemoveTakesThatVeryEntry)
{
    CSchedule schedule;
    // All three entries have the same contents, so a removal that compared contents instead of
    // addresses would take the wrong one.
    const CScheduleEntry entry;
    CScheduleEntry* first = schedule.Append(entry);
    CScheduleEntry* second = schedule.Append(entry);
    CScheduleEntry* third = schedule.Append(entry);

    // The middle, the first and finally the only entry are removed, because each needs different
    // links mended. A removed pointer is not used again.
    schedule.Remove(second);
    EXPECT_EQ(Entries(schedule), (std::vector<const CScheduleEntry*>{first, third}));
    schedule.Remove(first);
    EXPECT_EQ(Entries(schedule), (std::vector<const CScheduleEntry*>{third}));

    CScheduleEntry outsider;
    // An entry that is not in the list changes nothing, even though its contents equal those of
    // the entry still there.
    schedule.Remove(&outsider);
    EXPECT_EQ(Entries(schedule), (std::vector<const CScheduleEntry*>{third}));
    schedule.Remove(third);
    EXPECT_EQ(schedule.First(), nullptr);
}

TEST(ScheduleListTest, AssigningToAnEntryKeepsItsPlace)
{
    CSchedule schedule;
    schedule.Append(CScheduleEntry());
    // The assignment below copies what the entry says but not its link. The temporary assigned has
    // no next entry, so copying the link too would cut last off the list.
    CScheduleEntry* middle = schedule.Append(CScheduleEntry());
    CScheduleEntry* last = schedule.Append(CScheduleEntry());
    *middle = Once(Am(7, 30));
    EXPECT_EQ(middle->Next(), last);
    EXPECT_EQ(Entries(schedule).size(), 3u);
}

TEST(ScheduleListTest, ClearKeepsCheckOnStart)
{
    CSchedule schedule;
    schedule.CheckOnStart = 1;
    schedule.Append(CScheduleEntry());
    schedule.Append(CScheduleEntry());
    // Clear removes the entries only; CheckOnStart belongs to the schedule itself, and a caller
    // that wants it off has to reset it.
    schedule.Clear();
    EXPECT_EQ(schedule.First(), nullptr);
    EXPECT_EQ(schedule.CheckOnStart, 1);
}

} // namespace
