// What the store in memory offers beyond a store's keys: copies, and changes
// stopped at a chosen point as a crash would stop them.
#include "settings/MemoryStore.h"

#include <gtest/gtest.h>

namespace
{

// number starts as absent, which comes back unless ReadDword writes to it.
std::uint32_t NumberOr(const CSettingsKey& key, const char* name, std::uint32_t absent)
{
    std::uint32_t number = absent;
    ReadDword(key, name, number);
    return number;
}

TEST(MemoryStoreTest, ACopyGoesItsOwnWay)
{
    CMemoryStore original;
    auto set = original.Root()->OpenSubkey("Set", true);
    ASSERT_TRUE(WriteDword(*set, "Count", 1));

    CMemoryStore copy = original;
    auto copied = copy.Root()->OpenSubkey("Set", false);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(NumberOr(*copied, "Count", 0), 1u);
    // The copy's value is changed and then its whole key deleted. The original must show neither,
    // even through a key opened before the copy was made.
    ASSERT_TRUE(WriteDword(*copied, "Count", 2));
    ASSERT_TRUE(copy.Root()->DeleteSubtree("Set"));

    EXPECT_EQ(NumberOr(*set, "Count", 0), 1u);
    EXPECT_NE(original.Root()->OpenSubkey("Set", false), nullptr);
}

TEST(MemoryStoreTest, StoppedChangesFailFromThenOn)
{
    CMemoryStore store;
    auto root = store.Root();
    ASSERT_TRUE(WriteDword(*root, "Kept", 1));
    ASSERT_NE(root->OpenSubkey("Old", true), nullptr);
    // Writing Kept and creating Old count as one change each.
    EXPECT_EQ(store.Changes(), 2u);

    // One more change is let through. Creating New uses it up and Deeper fails, so the count goes
    // from 2 to 3 and stays there while the later writes and deletes are refused.
    store.StopChangesAfter(1);
    auto created = root->OpenSubkey("New\\Deeper", true);
    EXPECT_EQ(created, nullptr) << "each key of a path is a change of its own";
    EXPECT_NE(root->OpenSubkey("New", false), nullptr);
    EXPECT_FALSE(WriteDword(*root, "Kept", 2));
    EXPECT_FALSE(root->DeleteValue("Kept"));
    EXPECT_FALSE(root->DeleteSubtree("Old"));
    EXPECT_EQ(store.Changes(), 3u);

    EXPECT_EQ(NumberOr(*root, "Kept", 0), 1u) << "reads go on";
    EXPECT_TRUE(root->DeleteValue("Missing")) << "deleting what is not there changes nothing";
    EXPECT_NE(root->OpenSubkey("Old", true), nullptr) << "opening what is there changes nothing";
}

} // namespace
