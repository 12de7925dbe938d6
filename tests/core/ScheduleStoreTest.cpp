// The schedule in the settings store, on the store in memory: the settings
// key is the store's root.
#include "schedule/Schedule.h"

#include "settings/MemoryStore.h"
#include "tests/core/StoppedStore.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

// One line for each entry in list order, so a test can compare a whole schedule, or just its
// length, in one expectation.
std::vector<std::string> Describe(const CSchedule& schedule)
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

// Copies the names out in index order, which lets entries be compared by their names and not by
// their list objects.
std::vector<std::string> Names(const CScheduleEntry& entry)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < entry.Accounts.GetCount(); ++i)
        names.push_back(entry.AccountName(i));
    return names;
}

// Every entry as described, its account names and CheckOnStart.
std::vector<std::string> Contents(const CSchedule& schedule)
{
    std::vector<std::string> lines = Describe(schedule);
    // The names follow after all descriptions and carry no mark of their entry, so schedules
    // compared through Contents should differ in more than which entry holds a name.
    for (const CScheduleEntry* entry = schedule.First(); entry != nullptr; entry = entry->Next())
        for (const std::string& name : Names(*entry))
            lines.push_back("account " + name);
    lines.push_back("CheckOnStart " + std::to_string(schedule.CheckOnStart));
    return lines;
}

// Compares field by field with EXPECT, so one failure still shows the other differing fields. A
// field added to the entry and its storage needs a line here, or the round trip test will not
// notice its loss.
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
    EXPECT_EQ(Names(loaded), Names(saved));
}

// GoogleTest builds a new fixture for each test, so each starts with an empty store and log.
// Store, StoreText, Stored and Exists work on the keys directly, without CSchedule, so tests can
// set up contents that a save would not write and see what a save really left.
class ScheduleStoreTest : public testing::Test
{
  protected:
    // below is a path below the schedule key; the key is created when missing.
    void Store(const std::string& below, const char* name, std::uint32_t number)
    {
        auto key = store.Root()->OpenSubkey(Path(below).c_str(), true);
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // runs on.
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(WriteDword(*key, name, number));
    }

    void StoreText(const std::string& below, const char* name, const char* text)
    {
        auto key = store.Root()->OpenSubkey(Path(below).c_str(), true);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(WriteString(*key, name, text));
    }

    // Absent: -1.
    std::int64_t Stored(const std::string& below, const char* name) const
    {
        auto key = store.Root()->OpenSubkey(Path(below).c_str(), false);
        std::uint32_t number = 0;
        // The wider result keeps -1 apart from every stored number: a stored 0xFFFFFFFF comes back
        // as 4294967295, which NegativeCountGivesAnEmptySchedule relies on.
        return key != nullptr && ReadDword(*key, name, number) ? std::int64_t{number} : -1;
    }

    bool Exists(const std::string& below) const
    {
        // Opened without creating; otherwise the question itself would make the key and the answer
        // would always be yes.
        return store.Root()->OpenSubkey(Path(below).c_str(), false) != nullptr;
    }

    // Load takes the same writable root as Save, because a first start writes the default entry
    // during the load.
    void Load(CSchedule& schedule) { schedule.Load(*store.Root(), log); }
    bool Save(const CSchedule& schedule) { return schedule.Save(*store.Root(), log); }

    // An empty below names the schedule key itself, which holds Count and CheckOnStart; "1" gives
    // the key of entry 1, and "1\\Account2" its third name.
    static std::string Path(const std::string& below)
    {
        return below.empty() ? "Schedule" : "Schedule\\" + below;
    }

    CMemoryStore store;
    CRecordingLog log;
};

// A store without a Count is what makes a first start. The load then fills the schedule and also
// writes it back, which the direct reads of the keys confirm.
TEST_F(ScheduleStoreTest, FirstStartWritesTheDefaultEntry)
{
    CSchedule schedule;
    Load(schedule);
    EXPECT_EQ(Describe(schedule),
              std::vector<std::string>{"Every 10 mins from 12:00am to 11:59pm every day"});
    EXPECT_EQ(schedule.First()->CheckAllMailSystems, 1);
    EXPECT_EQ(Stored("", "Count"), 1);
    EXPECT_EQ(Stored("", "CheckOnStart"), 0);
    EXPECT_EQ(Stored("1", "Interval"), 10);
    // The stop time 11:59pm is stored in its twelve-hour parts, so the hour is 11 with an AM flag
    // of 0, not 23.
    EXPECT_EQ(Stored("1", "TimeStopH"), 11);
    EXPECT_EQ(Stored("1", "TimeStopAM"), 0);
    EXPECT_EQ(Stored("1", "Accounts"), -1) << "only an entry naming accounts stores Accounts";
    EXPECT_TRUE(log.lines.empty());

    CSchedule again;
    Load(again);
    EXPECT_EQ(Describe(again), Describe(schedule)) << "the next start reads what the first one wrote";
}

TEST_F(ScheduleStoreTest, SavedScheduleLoadsAsItWas)
{
    // This entry covers the names: an ordinary one, an empty one that must not be dropped, and one
    // of 59 characters, the longest that still loads.
    CScheduleEntry once;
    once.EventType = EventOnce;
    once.TimeOnce = CScheduleTime(7, 30, 1);
    once.Days = kWeekdays;
    once.CheckAllMailSystems = 0;
    once.AddAccount("Work");
    once.AddAccount("");
    once.AddAccount(std::string(59, 'n').c_str());
    CScheduleEntry odd;
    // These numbers are out of range on purpose. Load and Save must carry them through unchanged,
    // neither clamping nor normalising them, and negative ones must survive being stored as
    // unsigned.
    odd.Interval = -3;
    odd.IntervalType = IntervalHours;
    odd.TimeStart = CScheduleTime(-1, 75, 2);
    odd.TimeStop = CScheduleTime(INT_MIN, INT_MAX, 0);
    odd.Days = 0;
    odd.AddAccount("kept only while all accounts are checked");
    CSchedule schedule;
    schedule.Append(once);
    schedule.Append(odd);
    schedule.Append(CScheduleEntry());
    schedule.CheckOnStart = 1;
    ASSERT_TRUE(Save(schedule));

    EXPECT_EQ(Stored("", "Count"), 3);
    EXPECT_EQ(Stored("1", "Accounts"), 3);
    // Entries are numbered from 1 but names from 0, so three names end at Account2 and there is no
    // entry key 0.
    EXPECT_TRUE(Exists("1\\Account2"));
    EXPECT_FALSE(Exists("0"));
    EXPECT_FALSE(store.Root()->OpenSubkey("Schedule.new", false)) << "a save that ended leaves no journal";

    CSchedule loaded;
    Load(loaded);
    EXPECT_EQ(loaded.CheckOnStart, 1);
    const CScheduleEntry* entry = loaded.First();
    ASSERT_NE(entry, nullptr);
    ExpectSameEntry(*entry, once);
    ASSERT_NE(entry = entry->Next(), nullptr);
    // odd still checks all accounts, so its name was not stored. The expected entry has to lose
    // the name before the comparison.
    odd.ClearAccounts();
    ExpectSameEntry(*entry, odd);
    ASSERT_NE(entry = entry->Next(), nullptr);
    ExpectSameEntry(*entry, CScheduleEntry());
    EXPECT_EQ(entry->Next(), nullptr);
}

TEST_F(ScheduleStoreTest, SaveLeavesNoOldEntryBehind)
{
    CSchedule schedule;
    // Three entries are saved first, then one, so the keys 2 and 3 are left over from the longer
    // schedule and have to go.
    for (int i = 0; i < 3; ++i)
        schedule.Append(CScheduleEntry());
    ASSERT_TRUE(Save(schedule));
    // A key that is no entry number at all must disappear as well: a save replaces the whole
    // schedule key, not just the numbered entries.
    Store("Stray", "EventType", 0);
    schedule.Clear();
    schedule.Append(CScheduleEntry());
    ASSERT_TRUE(Save(schedule));

    EXPECT_EQ(Stored("", "Count"), 1);
    EXPECT_TRUE(Exists("1"));
    EXPECT_FALSE(Exists("2"));
    EXPECT_FALSE(Exists("3"));
    EXPECT_FALSE(Exists("Stray"));
}

TEST_F(ScheduleStoreTest, EmptyScheduleIsStoredAsCountZeroAndStaysEmpty)
{
    // A schedule the user has emptied must be told apart from one never saved. The stored 0 does
    // that; without it the next load would bring the default entry back.
    ASSERT_TRUE(Save(CSchedule()));
    EXPECT_EQ(Stored("", "Count"), 0);
    CSchedule loaded;
    Load(loaded);
    EXPECT_EQ(loaded.First(), nullptr) << "a Count of 0 is not a first start";
    EXPECT_EQ(Stored("", "Count"), 0);
}

TEST_F(ScheduleStoreTest, MissingEntriesAndNamesAreSkipped)
{
    // Count is an upper bound on entry numbers, not a promise that they exist: of 1 to 5 only 1
    // and 4 are there, and the load goes on past the gap.
    Store("", "Count", 5);
    Store("1", "EventType", 0);
    // 96 is 32 + 64, the bits 5 and 6, which are Saturday and Sunday.
    Store("1", "Days", 96);
    Store("4", "EventType", 1);
    Store("4", "CheckAllMailSystems", 0);
    // Names 0 to 3 are looked for. Account1 has no key and is skipped, while Account3 has a key
    // without a Name and counts as an empty name, giving A, C and "".
    Store("4", "Accounts", 4);
    StoreText("4\\Account0", "Name", "A");
    StoreText("4\\Account2", "Name", "C");
    Store("4\\Account3", "Other", 1); // no Name: an empty name
    StoreText("4\\Account4", "Name", "beyond Accounts");
    Store("6", "EventType", 0);  // beyond Count
    Store("01", "EventType", 0); // not entry 1

    CSchedule loaded;
    Load(loaded);
    EXPECT_EQ(Describe(loaded),
              (std::vector<std::string>{"Once at 12:00am on [Sat Sun]",
                                        "Every 10 mins from 12:00am to 11:59pm every day"}));
    ASSERT_NE(loaded.First()->Next(), nullptr);
    EXPECT_EQ(Names(*loaded.First()->Next()), (std::vector<std::string>{"A", "C", ""}));
    EXPECT_EQ(loaded.CheckOnStart, 0);
    EXPECT_TRUE(log.lines.empty());
}

// A name of more than 59 characters does not fit the buffer it is read into.
TEST_F(ScheduleStoreTest, OverlongStoredNameLoadsEmpty)
{
    Store("", "Count", 1);
    Store("1", "EventType", 0);
    Store("1", "CheckAllMailSystems", 0);
    Store("1", "Accounts", 1);
    // Sixty characters and the terminating null need 61 places. The name is not cut and the
    // account is not dropped: it stays in the list as an empty name.
    StoreText("1\\Account0", "Name", std::string(60, 'n').c_str());

    CSchedule loaded;
    Load(loaded);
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
    StoreText("2\\Account7", "Name", "A");
    // This number lies within Count, so it must be found despite the huge gap after entry 2;
    // stopping at the first missing number would lose it.
    Store("2000000000", "EventType", 1);

    CSchedule loaded;
    Load(loaded);
    ASSERT_EQ(Describe(loaded).size(), 2u);
    EXPECT_EQ(Names(*loaded.First()), std::vector<std::string>{"A"});
    EXPECT_EQ(loaded.First()->Next()->EventType, EventInterval);
}

TEST_F(ScheduleStoreTest, NegativeCountGivesAnEmptySchedule)
{
    // Stored as 0xFFFFFFFF and taken as a negative Count, it lets no entry load, not even the
    // existing entry 1, and the load leaves it as it is.
    Store("", "Count", static_cast<std::uint32_t>(-1));
    Store("1", "EventType", 0);
    CSchedule loaded;
    Load(loaded);
    EXPECT_EQ(loaded.First(), nullptr);
    EXPECT_EQ(Stored("", "Count"), static_cast<std::uint32_t>(-1)) << "a stored Count is not a first start";
}

TEST_F(ScheduleStoreTest, AbsentCheckOnStartKeepsTheValue)
{
    // The Count of 0 keeps this from being a first start, so the only thing in question is the
    // missing CheckOnStart.
    Store("", "Count", 0);
    CSchedule schedule;
    schedule.CheckOnStart = 1;
    Load(schedule);
    EXPECT_EQ(schedule.CheckOnStart, 1);
    Store("", "CheckOnStart", 0);
    Load(schedule);
    EXPECT_EQ(schedule.CheckOnStart, 0);
}

// A Count stored as text once made the load take the schedule for a first
// start: the default entry replaced every stored one.
TEST_F(ScheduleStoreTest, CountStoredAsTextKeepsTheStoredSchedule)
{
    StoreText("", "Count", "2");
    Store("", "CheckOnStart", 1);
    Store("1", "EventType", 0);
    Store("2", "EventType", 1);

    CSchedule loaded;
    Load(loaded);
    EXPECT_EQ(loaded.First(), nullptr);
    // A Count that cannot be read stops the entries only; CheckOnStart is still taken from the
    // store.
    EXPECT_EQ(loaded.CheckOnStart, 1);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{
                  "error: Schedule cannot be loaded: its Count is not a number. It is kept as stored."});

    // The schedule remembers the failed load. Saving this single entry would replace the stored
    // ones the user never saw, so Save refuses and changes nothing.
    loaded.Append(CScheduleEntry());
    EXPECT_FALSE(Save(loaded));
    EXPECT_EQ(Stored("1", "EventType"), 0);
    EXPECT_EQ(Stored("2", "EventType"), 1);
    EXPECT_FALSE(Exists("3"));
}

// Entries the load cannot read, and an entry whose number of names it cannot
// read, are kept in their places when the schedule is saved.
TEST_F(ScheduleStoreTest, EntriesThatCannotBeLoadedAreKeptBySaves)
{
    // Only entry 1 loads. Entry 2 has its EventType as text, entry 3 has none, and entry 4 has its
    // number of names as text.
    Store("", "Count", 4);
    Store("1", "EventType", 0);
    StoreText("2", "EventType", "0");
    Store("3", "Days", 1); // no EventType
    Store("4", "EventType", 0);
    Store("4", "CheckAllMailSystems", 0);
    StoreText("4", "Accounts", "1");
    StoreText("4\\Account0", "Name", "A");

    CSchedule loaded;
    Load(loaded);
    EXPECT_EQ(Describe(loaded).size(), 1u);
    const std::vector<std::string> reported{"error: Schedule\\2 cannot be loaded and is kept as stored.",
                                            "error: Schedule\\3 cannot be loaded and is kept as stored.",
                                            "error: Schedule\\4 cannot be loaded and is kept as stored."};
    EXPECT_EQ(log.lines, reported);

    // Entries 2 to 4 keep their numbers, so the appended entry is stored as 5 and Count becomes 5,
    // though only two entries are in the list.
    loaded.Append(CScheduleEntry());
    ASSERT_TRUE(Save(loaded));
    EXPECT_EQ(Stored("", "Count"), 5);
    EXPECT_EQ(Stored("3", "Days"), 1);
    auto names = store.Root()->OpenSubkey("Schedule\\4\\Account0", false);
    ASSERT_NE(names, nullptr);
    char name[8] = "";
    EXPECT_TRUE(ReadText(*names, "Name", name));
    EXPECT_STREQ(name, "A");
    EXPECT_EQ(Stored("5", "EventType"), EventInterval);

    // The log collects over the whole test; cleared here, it shows that the second load reports
    // the same three entries again.
    log.lines.clear();
    CSchedule again;
    Load(again);
    EXPECT_EQ(Describe(again).size(), 2u);
    EXPECT_EQ(log.lines, reported);
}

// A save stopped at each of its changes in turn, then the next save stopped
// at each of its changes, must leave the schedule before them or the one it
// saved, each in full. The journal was once deleted at the start of every
// save, though after an interrupted one it may hold the only whole copy.
TEST_F(ScheduleStoreTest, TwoInterruptedSavesInARowLeaveTheOldOrTheNewScheduleInFull)
{
    // The three schedules differ in their entries or CheckOnStart, so Contents can tell which of
    // them a stopped save left behind.
    CSchedule before;
    CScheduleEntry named;
    named.CheckAllMailSystems = 0;
    named.AddAccount("Work");
    named.AddAccount("Home");
    before.Append(named);
    before.Append(CScheduleEntry());
    before.CheckOnStart = 1;
    CSchedule first;
    CScheduleEntry once;
    once.EventType = EventOnce;
    once.TimeOnce = CScheduleTime(7, 30, 1);
    once.Days = kWeekdays;
    first.Append(once);
    CSchedule second;
    CScheduleEntry hourly;
    hourly.IntervalType = IntervalHours;
    hourly.Interval = 2;
    second.Append(hourly);
    second.Append(named);
    second.Append(once);
    ASSERT_TRUE(Save(before));

    const auto loadedFrom = [](const CMemoryStore& stored)
    {
        // Loading may itself write to the store, so it runs on a copy; the state after the stop
        // has to stay untouched for the second save.
        CMemoryStore copy = stored;
        CRecordingLog ignored;
        CSchedule loaded;
        loaded.Load(*copy.Root(), ignored);
        return Contents(loaded);
    };
    const auto saver = [](const CSchedule& schedule)
    {
        // The returned function holds only a reference, so the schedule must outlive it; first and
        // second live to the end of the test.
        return [&schedule](CMemoryStore& stored)
        {
            CRecordingLog ignored;
            schedule.Save(*stored.Root(), ignored);
        };
    };
    AtEveryStop(store, saver(first),
                [&](const CMemoryStore& afterFirst, bool firstEnded)
                {
                    const std::vector<std::string> between = loadedFrom(afterFirst);
                    // The old schedule is allowed only if the save was stopped. A save that ended
                    // must have left the new one.
                    ASSERT_TRUE(between == Contents(first) || (!firstEnded && between == Contents(before)));
                    AtEveryStop(afterFirst, saver(second),
                                [&](const CMemoryStore& afterSecond, bool secondEnded)
                                {
                                    const std::vector<std::string> after = loadedFrom(afterSecond);
                                    // The fall-back is what the first save left, not simply
                                    // before: if first was already in place, a stopped second save
                                    // may not bring the older schedule back.
                                    ASSERT_TRUE(after == Contents(second) ||
                                                (!secondEnded && after == between));
                                });
                });
}

} // namespace
