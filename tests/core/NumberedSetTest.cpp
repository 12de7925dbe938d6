// The numbered-set reader and the journal, on the store in memory.
#include "settings/NumberedSet.h"

#include "settings/MemoryStore.h"
#include "tests/core/StoppedStore.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

// A member holds its text in Item; one without Item cannot be read.
bool HasItem(CSettingsKey& member)
{
    // Serves kSet as the test of whether a member can be read, so a member key that exists but
    // holds no Item counts as unreadable.
    char item[64];
    return ReadText(member, "Item", item);
}

// The fields are the key's name, the prefix of the member names, the first number and the check
// for readable members. With a Count of 3, this set has members 1 to 3 and kAccountsLike has
// Account0 to Account2.
constexpr CNumberedSet kSet{"Set", "", 1, HasItem};
constexpr CNumberedSet kAccountsLike{"Set", "Account", 0, nullptr};

// Creates the key, with any parents it lacks, when the path does not exist yet. A failed ASSERT
// leaves only this helper, not the test that called it, and needs the helper to return void.
void StoreNumber(CSettingsKey& root, const std::string& path, const char* name, std::uint32_t number)
{
    auto key = root.OpenSubkey(path.c_str(), true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(WriteDword(*key, name, number));
}

void StoreText(CSettingsKey& root, const std::string& path, const char* name, const char* text)
{
    auto key = root.OpenSubkey(path.c_str(), true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(WriteString(*key, name, text));
}

// The stored set as a load sees it: the items and the numbers they carry,
// the set's Extra value and the lines the load logged.
struct CLoaded
{
    // Missing is also the state expected for a set without a Count, so the tests that load an
    // existing set check for Counted or Unreadable, which this default cannot imitate.
    NumberedSetState state = NumberedSetState::Missing;
    std::vector<std::string> items;
    std::uint32_t extra = 0;
    std::vector<std::string> log;

    bool operator==(const CLoaded& other) const
    {
        // The log is part of the comparison, so two loads that give the same items but report
        // different errors are not equal.
        return state == other.state && items == other.items && extra == other.extra && log == other.log;
    }
};

// Lets GoogleTest and the << messages below print a readable value when a comparison fails.
std::ostream& operator<<(std::ostream& out, const CLoaded& loaded)
{
    out << "state " << static_cast<int>(loaded.state) << ", extra " << loaded.extra << ", items";
    for (const std::string& item : loaded.items)
        out << " [" << item << "]";
    for (const std::string& line : loaded.log)
        out << "; " << line;
    return out;
}

// Adds "number:item" for each member read.
MemberReader ItemReader(std::vector<std::string>& items)
{
    // The items are captured by reference, so the vector must outlive the reader.
    return [&items](CSettingsKey& member, std::uint32_t number)
    {
        // Starts out empty so that a member whose Item cannot be read still gives a defined entry,
        // such as "0:".
        char item[64] = "";
        ReadText(member, "Item", item);
        items.push_back(std::to_string(number) + ":" + item);
    };
}

// Works on the store itself, and a load may write to it, because it finishes a save that was
// interrupted. Use LoadCopy where the store has to stay as it is.
CLoaded Load(CMemoryStore& store, const CNumberedSet& set = kSet)
{
    CLoaded loaded;
    CRecordingLog log;
    const CLoadedSet result = LoadNumberedSet(*store.Root(), set, log, ItemReader(loaded.items));
    loaded.state = result.state;
    // The key is null when the set does not exist at all. A set without a Count is also Missing
    // but still has its key, so Extra is read whenever there is one, whatever the state.
    if (result.key != nullptr)
        ReadDword(*result.key, "Extra", loaded.extra);
    loaded.log = log.lines;
    return loaded;
}

// The load of a copy, which leaves the store as it is.
CLoaded LoadCopy(const CMemoryStore& store)
{
    CMemoryStore copy = store;
    return Load(copy);
}

bool Save(CMemoryStore& store, const std::vector<std::string>& items, std::uint32_t extra,
          CRecordingLog* log = nullptr)
{
    CRecordingLog ignored;
    // The callback writes the new content through the writer and returns false when a write fails,
    // which reports to SaveNumberedSet that the content is not whole.
    return SaveNumberedSet(*store.Root(), kSet, log != nullptr ? *log : ignored,
                           [&](CNumberedSetWriter& writer)
                           {
                               for (const std::string& item : items)
                               {
                                   // The writer picks the number, not the caller. It steps over
                                   // members that are kept as unreadable, so three items saved
                                   // beside a kept 2 become 1, 3 and 4.
                                   auto member = writer.AddMember();
                                   if (member == nullptr || !WriteString(*member, "Item", item.c_str()))
                                       return false;
                               }
                               return WriteDword(writer.Key(), "Extra", extra);
                           });
}

// The items of the set's key itself, not looking at its journal.
std::vector<std::string> ItemsInPlace(const CMemoryStore& store)
{
    std::vector<std::string> items;
    CRecordingLog log;
    // Opens without creating and reads the key directly, with no look at the journal. This shows
    // whether an interrupted save has really been carried over into the set, which Load alone
    // would not reveal.
    if (auto key = store.Root()->OpenSubkey("Set", false))
        ReadNumberedSet(*key, kSet, log, ItemReader(items));
    return items;
}

// Every value and key of the store, for comparing whole stores.
void Dump(CSettingsKey& key, const std::string& path, std::vector<std::string>& lines)
{
    for (const std::string& name : key.ValueNames())
    {
        std::uint32_t type = 0;
        std::vector<unsigned char> data;
        key.QueryValue(name.c_str(), type, data);
        // The type and the raw bytes both go into the line, so a value rewritten with the same
        // bytes but another type still shows as a difference.
        lines.push_back(path + ":" + name + "=" + std::to_string(type) + ":" +
                        std::string(data.begin(), data.end()));
    }
    for (const std::string& name : key.SubkeyNames())
    {
        // The key gets a line of its own before its content, so that an empty key is noticed too.
        // The name was just listed, so opening it below is expected to succeed.
        lines.push_back(path + "\\" + name);
        Dump(*key.OpenSubkey(name.c_str(), false), path + "\\" + name, lines);
    }
}

std::vector<std::string> Dump(const CMemoryStore& store)
{
    std::vector<std::string> lines;
    Dump(*store.Root(), "", lines);
    return lines;
}

bool Exists(const CMemoryStore& store, const char* path)
{
    return store.Root()->OpenSubkey(path, false) != nullptr;
}

TEST(NumberedSetTest, VisitsTheMembersThatExistInTheOrderOfTheirNumbers)
{
    CMemoryStore store;
    auto root = store.Root();
    StoreNumber(*root, "Set", "Count", 12);
    // With a Count of 12, the numbers 1 to 12 belong. 13 and 0 lie outside, "01", "+2", "2x" and
    // "x2" are not plain numbers, and 4294967296 does not fit in 32 bits. 10 is stored before 9 to
    // show that the order is by number.
    for (const char* name : {"10", "9", "1", "12", "13", "0", "01", "+2", "2x", "x2", "4294967296"})
        StoreText(*root, std::string("Set\\") + name, "Item", name);

    EXPECT_EQ(Load(store).items, (std::vector<std::string>{"1:1", "9:9", "10:10", "12:12"}));
}

TEST(NumberedSetTest, MemberNamesCarryTheirPrefixInAnyCase)
{
    CMemoryStore store;
    auto root = store.Root();
    StoreNumber(*root, "Set", "Count", 3);
    // With a Count of 3 and numbers from 0, Account3 is one too many. "Acc1" and "0" lack the
    // prefix and "Account" lacks a number. Each Item holds the name as stored, so the result shows
    // that case is ignored.
    for (const char* name : {"Account0", "ACCOUNT2", "account1", "Account3", "Acc1", "Account", "0"})
        StoreText(*root, std::string("Set\\") + name, "Item", name);

    EXPECT_EQ(Load(store, kAccountsLike).items,
              (std::vector<std::string>{"0:Account0", "1:account1", "2:ACCOUNT2"}));
    EXPECT_EQ(MemberName(kAccountsLike, 7), "Account7");
}

struct CCountCase
{
    const char* name;
    std::uint32_t count;
    std::vector<std::string> items;
};

class CountTest : public testing::TestWithParam<CCountCase>
{
};

// Stored counts are outside input: the largest ones must load as quickly as
// the members that are actually there.
TEST_P(CountTest, OnlyMembersUpToTheSignedCountBelong)
{
    CMemoryStore store;
    auto root = store.Root();
    // The count is read as a signed number: 0x80000000 and 0xFFFFFFFF are negative and cover no
    // member. INT_MAX covers 2147483647 but not 2147483648.
    StoreNumber(*root, "Set", "Count", GetParam().count);
    for (const char* name : {"1", "2", "2000000000", "2147483647", "2147483648"})
        StoreText(*root, std::string("Set\\") + name, "Item", "x");

    const CLoaded loaded = Load(store);
    // Counted means that the Count could be read, not that it makes sense, so it is expected for
    // the negative counts as well.
    EXPECT_EQ(loaded.state, NumberedSetState::Counted);
    EXPECT_EQ(loaded.items, GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountTest,
    testing::Values(CCountCase{"zero", 0, {}}, CCountCase{"one", 1, {"1:x"}},
                    CCountCase{"largest", INT_MAX, {"1:x", "2:x", "2000000000:x", "2147483647:x"}},
                    CCountCase{"negative", 0x80000000u, {}}, CCountCase{"minus_one", 0xFFFFFFFFu, {}}),
    CaseName());

TEST(NumberedSetTest, WithoutCountNothingWasEverSaved)
{
    CMemoryStore store;
    CRecordingLog log;
    // The store is still empty here, so there is no key and no member to visit, and the reader can
    // be null.
    EXPECT_EQ(LoadNumberedSet(*store.Root(), kSet, log, nullptr).key, nullptr);
    EXPECT_EQ(Load(store).state, NumberedSetState::Missing);

    StoreText(*store.Root(), "Set\\1", "Item", "without a Count");
    StoreNumber(*store.Root(), "Set", "Extra", 5);
    const CLoaded loaded = Load(store);
    EXPECT_EQ(loaded.state, NumberedSetState::Missing);
    EXPECT_TRUE(loaded.items.empty());
    EXPECT_EQ(loaded.extra, 5u) << "the set's key is there for its other values";
}

// A Count stored as text cannot say which members belong to the set: the
// whole set is kept as it is until someone mends it.
TEST(NumberedSetTest, UnreadableCountIsReportedAndNeverReplaced)
{
    CMemoryStore store;
    StoreText(*store.Root(), "Set", "Count", "2");
    StoreText(*store.Root(), "Set\\1", "Item", "a");
    // Taken before the load, so the comparison at the end covers both the load and the refused
    // save.
    const std::vector<std::string> stored = Dump(store);

    const CLoaded loaded = Load(store);
    EXPECT_EQ(loaded.state, NumberedSetState::Unreadable);
    EXPECT_TRUE(loaded.items.empty());
    EXPECT_EQ(loaded.log,
              std::vector<std::string>{
                  "error: Set cannot be loaded: its Count is not a number. It is kept as stored."});

    CRecordingLog log;
    EXPECT_FALSE(Save(store, {"x"}, 1, &log));
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"error: Set not saved: the stored one cannot be loaded and is kept."});
    EXPECT_EQ(Dump(store), stored);
}

TEST(NumberedSetTest, UnreadableMembersAreReportedAndKeptByEverySave)
{
    CMemoryStore store;
    auto root = store.Root();
    StoreNumber(*root, "Set", "Count", 4);
    StoreText(*root, "Set\\1", "Item", "a");
    // Member 2 has no Item and so is unreadable, yet it has a value and a subkey whose survival
    // can be checked. Member 3 does not exist at all, which is not an error and is not logged.
    StoreNumber(*root, "Set\\2", "Junk", 7);
    StoreNumber(*root, "Set\\2\\Below", "Deep", 8);
    StoreText(*root, "Set\\4", "Item", "b");
    StoreNumber(*root, "Set\\5", "Junk", 9); // beyond Count: not the set's

    const CLoaded loaded = Load(store);
    EXPECT_EQ(loaded.items, (std::vector<std::string>{"1:a", "4:b"}));
    EXPECT_EQ(loaded.log, std::vector<std::string>{"error: Set\\2 cannot be loaded and is kept as stored."});

    ASSERT_TRUE(Save(store, {"x", "y", "z"}, 1));
    // The new items take the free numbers around the kept 2: x gets 1, y gets 3 and z gets 4.
    EXPECT_EQ(Load(store).items, (std::vector<std::string>{"1:x", "3:y", "4:z"}));
    EXPECT_EQ(Load(store).log, loaded.log);
    std::uint32_t deep = 0;
    auto kept = root->OpenSubkey("Set\\2\\Below", false);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(ReadDword(*kept, "Deep", deep));
    // The kept member must come through with everything below it, not just its own values.
    EXPECT_EQ(deep, 8u);
    EXPECT_FALSE(Exists(store, "Set\\5"));

    // Saving no items must not bring the Count down to 0. Member 2 would then lie beyond it, and
    // the next save would drop it as it dropped 5.
    ASSERT_TRUE(Save(store, {}, 1));
    EXPECT_TRUE(Load(store).items.empty());
    EXPECT_EQ(Load(store).log, loaded.log) << "the Count still covers the kept member";
}

TEST(NumberedSetTest, SaveReplacesTheWholeSetAndLeavesNoJournal)
{
    CMemoryStore store;
    ASSERT_TRUE(Save(store, {"a", "b", "c"}, 1));
    // A subkey that is no member, put there behind the set's back. The save replaces the whole
    // key, so this must go along with the surplus members 2 and 3.
    StoreNumber(*store.Root(), "Set\\Stray", "Item", 1);
    ASSERT_TRUE(Save(store, {"x"}, 2));

    const CLoaded loaded = Load(store);
    EXPECT_EQ(loaded.items, std::vector<std::string>{"1:x"});
    EXPECT_EQ(loaded.extra, 2u);
    EXPECT_FALSE(Exists(store, "Set\\2"));
    EXPECT_FALSE(Exists(store, "Set\\Stray"));
    EXPECT_FALSE(Exists(store, "Set.new"));
}

// The old protocol deleted the journal at the start of every save, though
// after an interrupted save it is the only whole copy.
TEST(NumberedSetTest, TwoInterruptedSavesInARowLeaveTheOldOrTheNewSetInFull)
{
    CMemoryStore seeded;
    auto root = seeded.Root();
    StoreNumber(*root, "Set", "Count", 4);
    StoreNumber(*root, "Set", "Extra", 1);
    StoreText(*root, "Set\\1", "Item", "a");
    StoreNumber(*root, "Set\\2", "Junk", 7); // unreadable: kept through everything
    StoreText(*root, "Set\\3", "Item", "b");
    StoreText(*root, "Set\\4", "Item", "c");
    // Loaded from a copy so that the seeded store, from which the stops below begin, is unchanged.
    const CLoaded old = LoadCopy(seeded);
    ASSERT_EQ(old.log.size(), 1u);

    // The check receives the store as a stop left it and whether the action ran to its end. The
    // three levels are nested, so each way the first save can stop is combined with each way the
    // load and the second save can.
    AtEveryStop(
        seeded,
        [](CMemoryStore& store) {
            Save(store, {"x", "y"}, 2);
        },
        [&](const CMemoryStore& afterFirst, bool firstEnded)
        {
            const CLoaded before = LoadCopy(afterFirst);
            // Two items around the kept member 2 are numbered 1 and 3, and the log still has its
            // one line about member 2.
            const CLoaded first{NumberedSetState::Counted, {"1:x", "3:y"}, 2, old.log};
            // A finished save must give the new set. A stopped one may give either set in full,
            // since it may have stopped after the new one was already whole, but not a mixture.
            EXPECT_TRUE(before == first || (!firstEnded && before == old)) << before;

            // The start after the crash loads, and may itself be stopped while
            // it finishes the interrupted save.
            AtEveryStop(
                afterFirst, [](CMemoryStore& store) { Load(store); },
                [&](const CMemoryStore& afterLoad, bool loadEnded)
                {
                    // Stopping the load partway must not change what the next load sees, whether
                    // that was the old set or the new one.
                    ASSERT_EQ(LoadCopy(afterLoad), before);
                    if (loadEnded)
                    {
                        // Once a load has run to its end, the set's own key must hold the items
                        // without help from the journal.
                        EXPECT_EQ(ItemsInPlace(afterLoad), before.items)
                            << "the load left the save unfinished";
                    }
                    // Starts also from stores where the load was stopped, so the second save can
                    // meet a journal that is still the only whole copy.
                    AtEveryStop(
                        afterLoad,
                        [](CMemoryStore& store) {
                            Save(store, {"p", "q", "r", "s"}, 3);
                        },
                        [&](const CMemoryStore& afterSecond, bool secondEnded)
                        {
                            const CLoaded after = LoadCopy(afterSecond);
                            const CLoaded second{
                                NumberedSetState::Counted, {"1:p", "3:q", "4:r", "5:s"}, 3, old.log};
                            // If the second save was stopped, the set from before it is the one
                            // other result allowed, and that is the old or the first set,
                            // whichever was loaded above.
                            ASSERT_TRUE(after == second || (!secondEnded && after == before)) << after;
                            // The journal may remain after a stop, but a save that ended must have
                            // removed it.
                            EXPECT_TRUE(!secondEnded || !Exists(afterSecond, "Set.new"));
                        });
                });
        });
}

} // namespace
