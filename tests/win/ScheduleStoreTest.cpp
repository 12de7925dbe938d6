// The schedule in the registry, each test in a settings profile of its own.
#include "schedule/Schedule.h"

#include "app/Application.h"
#include "settings/Registry.h"
#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

class ScheduleStoreTest : public testing::Test
{
  protected:
    void TearDown() override
    {
        g_schedule.Clear();
        g_schedule.CheckOnStart = 0;
    }

    // Path is below the schedule key; the key is created when missing.
    HKEY Key(const std::string& below = "")
    {
        return OpenKey(HKEY_CURRENT_USER, (below.empty() ? path : path + "\\" + below).c_str(), TRUE);
    }

    bool Exists(const std::string& below)
    {
        HKEY key = OpenKey(HKEY_CURRENT_USER, (path + "\\" + below).c_str(), FALSE);
        if (key != nullptr)
            RegCloseKey(key);
        return key != nullptr;
    }

    void Store(const std::string& below, const char* name, std::uint32_t number)
    {
        HKEY key = Key(below);
        ASSERT_NE(key, nullptr);
        WriteDword(key, name, number);
        RegCloseKey(key);
    }

    void StoreName(const std::string& below, const char* name)
    {
        HKEY key = Key(below);
        ASSERT_NE(key, nullptr);
        WriteString(key, "Name", name);
        RegCloseKey(key);
    }

    // Absent: -1.
    std::int64_t Stored(const std::string& below, const char* name)
    {
        HKEY key = OpenKey(HKEY_CURRENT_USER, (below.empty() ? path : path + "\\" + below).c_str(), FALSE);
        if (key == nullptr)
            return -1;
        std::uint32_t number = 0;
        const bool present = ReadDword(key, name, number);
        RegCloseKey(key);
        return present ? std::int64_t{number} : -1;
    }

    static std::vector<std::string> Describe(const CSchedule& schedule)
    {
        std::vector<std::string> lines;
        for (const CScheduleEntry* entry = schedule.First(); entry != nullptr; entry = entry->Next())
        {
            char line[100];
            entry->Describe(line, sizeof line);
            lines.push_back(line);
        }
        return lines;
    }

    static std::vector<std::string> Names(const CScheduleEntry& entry)
    {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < entry.Accounts.GetCount(); ++i)
            names.push_back(entry.AccountName(i));
        return names;
    }

    // Every entry as described, its account names and CheckOnStart.
    static std::vector<std::string> Contents(const CSchedule& schedule)
    {
        std::vector<std::string> lines = Describe(schedule);
        for (const CScheduleEntry* entry = schedule.First(); entry != nullptr; entry = entry->Next())
            for (const std::string& name : Names(*entry))
                lines.push_back("account " + name);
        lines.push_back("CheckOnStart " + std::to_string(schedule.CheckOnStart));
        return lines;
    }

    CCurrentTestProfile profile{"ScheduleStoreTest"};
    std::string path = profile.SettingsKey() + "\\Schedule";
};

void ExpectSameEntry(const CScheduleEntry& loaded, const CScheduleEntry& saved)
{
    EXPECT_EQ(loaded.EventType, saved.EventType);
    EXPECT_EQ(loaded.Days, saved.Days);
    EXPECT_EQ(loaded.TimeOnce, saved.TimeOnce);
    EXPECT_EQ(loaded.TimeStart, saved.TimeStart);
    EXPECT_EQ(loaded.TimeStop, saved.TimeStop);
    EXPECT_EQ(loaded.Interval, saved.Interval);
    EXPECT_EQ(loaded.IntervalType, saved.IntervalType);
    EXPECT_EQ(loaded.CheckAllMailSystems, saved.CheckAllMailSystems);
    ASSERT_EQ(loaded.Accounts.GetCount(), saved.Accounts.GetCount());
    for (std::uint32_t i = 0; i < saved.Accounts.GetCount(); ++i)
        EXPECT_STREQ(loaded.AccountName(i), saved.AccountName(i));
}

TEST_F(ScheduleStoreTest, FirstStartWritesTheDefaultEntry)
{
    LoadSchedule();
    EXPECT_EQ(Describe(g_schedule),
              std::vector<std::string>{"Every 10 mins from 12:00am to 11:59pm every day"});
    EXPECT_EQ(g_schedule.First()->CheckAllMailSystems, 1);
    EXPECT_EQ(Stored("", "Count"), 1);
    EXPECT_EQ(Stored("", "CheckOnStart"), 0);
    EXPECT_EQ(Stored("1", "Interval"), 10);
    EXPECT_EQ(Stored("1", "TimeStopH"), 11);
    EXPECT_EQ(Stored("1", "TimeStopAM"), 0);
    EXPECT_EQ(Stored("1", "Accounts"), -1) << "only an entry naming accounts stores Accounts";

    CSchedule again;
    again.Load(HKEY_CURRENT_USER, path.c_str());
    EXPECT_EQ(Describe(again), Describe(g_schedule)) << "the next start reads what the first one wrote";
}

TEST_F(ScheduleStoreTest, SavedScheduleLoadsAsItWas)
{
    CScheduleEntry once;
    once.EventType = EventOnce;
    once.TimeOnce = CScheduleTime(7, 30, 1);
    once.Days = kWeekdays;
    once.CheckAllMailSystems = 0;
    once.AddAccount("Work");
    once.AddAccount("");
    once.AddAccount(std::string(59, 'n').c_str());
    CScheduleEntry odd;
    odd.Interval = -3;
    odd.IntervalType = IntervalHours;
    odd.TimeStart = CScheduleTime(-1, 75, 2);
    odd.TimeStop = CScheduleTime(INT_MIN, INT_MAX, 0);
    odd.Days = 0;
    odd.AddAccount("kept only while all accounts are checked");
    g_schedule.Append(once);
    g_schedule.Append(odd);
    g_schedule.Append(CScheduleEntry());
    g_schedule.CheckOnStart = 1;
    SaveSchedule();

    EXPECT_EQ(Stored("", "Count"), 3);
    EXPECT_EQ(Stored("1", "Accounts"), 3);
    EXPECT_TRUE(Exists("1\\Account2"));
    EXPECT_FALSE(Exists("0"));

    CSchedule loaded;
    loaded.Load(HKEY_CURRENT_USER, path.c_str());
    EXPECT_EQ(loaded.CheckOnStart, 1);
    const CScheduleEntry* entry = loaded.First();
    ASSERT_NE(entry, nullptr);
    ExpectSameEntry(*entry, once);
    ASSERT_NE(entry = entry->Next(), nullptr);
    odd.ClearAccounts();
    ExpectSameEntry(*entry, odd);
    ASSERT_NE(entry = entry->Next(), nullptr);
    ExpectSameEntry(*entry, CScheduleEntry());
    EXPECT_EQ(entry->Next(), nullptr);
}

TEST_F(ScheduleStoreTest, SaveLeavesNoOldEntryBehind)
{
    for (int i = 0; i < 3; ++i)
        g_schedule.Append(CScheduleEntry());
    SaveSchedule();
    Store("Stray", "EventType", 0);
    g_schedule.Clear();
    g_schedule.Append(CScheduleEntry());
    SaveSchedule();

    EXPECT_EQ(Stored("", "Count"), 1);
    EXPECT_TRUE(Exists("1"));
    EXPECT_FALSE(Exists("2"));
    EXPECT_FALSE(Exists("3"));
    EXPECT_FALSE(Exists("Stray"));
}

TEST_F(ScheduleStoreTest, EmptyScheduleIsStoredAsCountZeroAndStaysEmpty)
{
    SaveSchedule();
    EXPECT_EQ(Stored("", "Count"), 0);
    LoadSchedule();
    EXPECT_EQ(g_schedule.First(), nullptr) << "a Count of 0 is not a first start";
    EXPECT_EQ(Stored("", "Count"), 0);
}

TEST_F(ScheduleStoreTest, MissingEntriesAndNamesAreSkipped)
{
    Store("", "Count", 5);
    Store("1", "EventType", 0);
    Store("1", "Days", 96);
    Store("2", "Days", 1); // no EventType
    Store("4", "EventType", 1);
    Store("4", "CheckAllMailSystems", 0);
    Store("4", "Accounts", 4);
    StoreName("4\\Account0", "A");
    StoreName("4\\Account2", "C");
    Store("4\\Account3", "Other", 1); // no Name: an empty name
    StoreName("4\\Account4", "beyond Accounts");
    Store("6", "EventType", 0);  // beyond Count
    Store("01", "EventType", 0); // not entry 1

    CSchedule loaded;
    loaded.Load(HKEY_CURRENT_USER, path.c_str());
    EXPECT_EQ(Describe(loaded),
              (std::vector<std::string>{"Once at 12:00am on [Sat Sun]",
                                        "Every 10 mins from 12:00am to 11:59pm every day"}));
    ASSERT_NE(loaded.First()->Next(), nullptr);
    EXPECT_EQ(Names(*loaded.First()->Next()), (std::vector<std::string>{"A", "C", ""}));
    EXPECT_EQ(loaded.CheckOnStart, 0);
}

// A name of more than 59 characters does not fit the buffer it is read into.
TEST_F(ScheduleStoreTest, OverlongStoredNameLoadsEmpty)
{
    Store("", "Count", 1);
    Store("1", "EventType", 0);
    Store("1", "CheckAllMailSystems", 0);
    Store("1", "Accounts", 1);
    StoreName("1\\Account0", std::string(60, 'n').c_str());

    CSchedule loaded;
    loaded.Load(HKEY_CURRENT_USER, path.c_str());
    ASSERT_NE(loaded.First(), nullptr);
    EXPECT_EQ(Names(*loaded.First()), std::vector<std::string>{""});
}

// Stored counts are outside input: the largest ones must load as quickly as
// the entries and names that are actually there.
TEST_F(ScheduleStoreTest, HugeCountsLoadOnlyWhatIsStored)
{
    Store("", "Count", INT_MAX);
    Store("2", "EventType", 0);
    Store("2", "CheckAllMailSystems", 0);
    Store("2", "Accounts", INT_MAX);
    StoreName("2\\Account7", "A");
    Store("2000000000", "EventType", 1);

    CSchedule loaded;
    loaded.Load(HKEY_CURRENT_USER, path.c_str());
    ASSERT_EQ(Describe(loaded).size(), 2u);
    EXPECT_EQ(Names(*loaded.First()), std::vector<std::string>{"A"});
    EXPECT_EQ(loaded.First()->Next()->EventType, EventInterval);
}

TEST_F(ScheduleStoreTest, NegativeCountGivesAnEmptySchedule)
{
    Store("", "Count", static_cast<std::uint32_t>(-1));
    Store("1", "EventType", 0);
    CSchedule loaded;
    loaded.Load(HKEY_CURRENT_USER, path.c_str());
    EXPECT_EQ(loaded.First(), nullptr);
    EXPECT_EQ(Stored("", "Count"), static_cast<std::uint32_t>(-1)) << "a stored Count is not a first start";
}

TEST_F(ScheduleStoreTest, AbsentCheckOnStartKeepsTheValue)
{
    Store("", "Count", 0);
    g_schedule.CheckOnStart = 1;
    LoadSchedule();
    EXPECT_EQ(g_schedule.CheckOnStart, 1);
    Store("", "CheckOnStart", 0);
    LoadSchedule();
    EXPECT_EQ(g_schedule.CheckOnStart, 0);
}

// A save stopped after each of its steps in turn must leave, for the next
// load, either the schedule stored before it or the new one, each in full;
// and the next save must tidy up whatever the stopped one left.
TEST_F(ScheduleStoreTest, AnInterruptedSaveLeavesTheOldOrTheNewScheduleInFull)
{
    CSchedule before;
    CScheduleEntry named;
    named.CheckAllMailSystems = 0;
    named.AddAccount("Work");
    named.AddAccount("Home");
    before.Append(named);
    before.Append(CScheduleEntry());
    before.CheckOnStart = 1;
    CSchedule after;
    CScheduleEntry once;
    once.EventType = EventOnce;
    once.TimeOnce = CScheduleTime(7, 30, 1);
    once.Days = kWeekdays;
    after.Append(once);
    CScheduleEntry hourly;
    hourly.IntervalType = IntervalHours;
    hourly.Interval = 2;
    after.Append(hourly);
    after.Append(named);
    const std::string journal = path + ".new";

    bool completed = false;
    for (unsigned steps = 0; !completed && steps < 100; ++steps)
    {
        SCOPED_TRACE("stopped after step " + std::to_string(steps));
        SHDeleteKeyA(HKEY_CURRENT_USER, profile.SettingsKey().c_str());
        before.Save(HKEY_CURRENT_USER, path.c_str());

        completed = after.Save(HKEY_CURRENT_USER, path.c_str(), steps) != FALSE;

        CSchedule loaded;
        loaded.Load(HKEY_CURRENT_USER, path.c_str());
        if (completed)
            EXPECT_EQ(Contents(loaded), Contents(after));
        else
            EXPECT_TRUE(Contents(loaded) == Contents(before) || Contents(loaded) == Contents(after));
        after.Save(HKEY_CURRENT_USER, path.c_str());
        CSchedule again;
        again.Load(HKEY_CURRENT_USER, path.c_str());
        EXPECT_EQ(Contents(again), Contents(after));
        HKEY left = OpenKey(HKEY_CURRENT_USER, journal.c_str(), FALSE);
        EXPECT_EQ(left, nullptr) << "a save that ran to its end leaves no journal";
        if (left != nullptr)
            RegCloseKey(left);
    }
    EXPECT_TRUE(completed);
}

} // namespace
