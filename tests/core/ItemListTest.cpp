/*
 * Exercises a circular, doubly linked list of untyped pointers that remembers the node it last
 * touched, so that the next indexed access can start walking there. Small fixed cases pin down the
 * range rules, the ownership flag and where the cursor stands after an operation. A seeded random
 * run then drives the list and a std::list through the same operations and compares them after
 * each step. Both kinds of test look at head, tail, count and cursor through one inspector, since
 * a check made with GetAt would itself move the cursor.
 */
#include "settings/ItemList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <random>
#include <vector>

// Reads the ring without moving the cursor, so that checks do not disturb
// what they check.
struct CItemListInspector
{
    static std::int32_t CursorIndex(const CItemList& list) { return list.cursorIndex; }

    static std::vector<void*> Items(const CItemList& list)
    {
        std::vector<void*> items;
        const CItemList::CNode* node = list.head;
        // The count has to end this walk, because in a ring the last node's next is the head again
        // and no null is met. With a count of 0 the body never runs, so a null head is not
        // followed.
        for (std::uint32_t i = 0; i < list.count; ++i, node = node->next)
            items.push_back(node->item);
        return items;
    }

    static testing::AssertionResult HasSoundRing(const CItemList& list)
    {
        // An empty list has no ring to walk, so it is sound only with every pointer null and the
        // cursor index back at 0.
        if (list.count == 0)
        {
            if (list.head || list.tail || list.cursor || list.cursorIndex != 0)
                return testing::AssertionFailure() << "empty list with nodes or a cursor";
            return testing::AssertionSuccess();
        }
        if (!list.head || !list.tail || list.tail->next != list.head || list.head->prev != list.tail)
            return testing::AssertionFailure() << "head and tail are not joined";
        const CItemList::CNode* node = list.head;
        for (std::uint32_t i = 0; i < list.count; ++i, node = node->next)
        {
            if (node->next->prev != node)
                return testing::AssertionFailure() << "broken back link after index " << i;
            // Ties the cursor pointer to its index: if the cursor is the third node, the index
            // must be 2.
            if (node == list.cursor && static_cast<std::int32_t>(i) != list.cursorIndex)
                return testing::AssertionFailure()
                       << "cursor is at index " << i << " but its index says " << list.cursorIndex;
            // Catches a ring shorter than the count. Without it the walk could circle past the
            // tail and still end on the head.
            if (i + 1 < list.count && node == list.tail)
                return testing::AssertionFailure() << "tail reached at index " << i;
        }
        // After exactly count steps a ring of the right length is back at its head; any other node
        // here means extra nodes.
        if (node != list.head)
            return testing::AssertionFailure() << "ring longer than the count";
        if (list.cursorIndex < 0 || static_cast<std::uint32_t>(list.cursorIndex) >= list.count)
            return testing::AssertionFailure() << "cursor index " << list.cursorIndex << " out of range";
        return testing::AssertionSuccess();
    }
};

namespace
{

// Only the addresses of these serve as items, so their contents don't matter. They are not heap
// objects and must not go into an owning list.
char a, b, c, d;

using Items = std::vector<void*>;

// Writes its number to a shared log when destroyed, which shows both whether and in which order a
// list deletes its items. The log is held by reference and must outlive each item.
class CCountedItem : public CListItem
{
  public:
    CCountedItem(std::vector<int>& log, int number) : deleted(log), id(number) {}
    ~CCountedItem() override { deleted.push_back(id); }

  private:
    std::vector<int>& deleted;
    int id;
};

void FillABC(CItemList& list)
{
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
}

} // namespace

TEST(ItemListTest, EmptyListHasNothingToReachOrRemove)
{
    CItemList list;
    // Starts as a known address, so that the later check can tell an untouched output from one set
    // to null.
    void* out = &d;
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_FALSE(list.RemoveAt(0, &out));
    EXPECT_FALSE(list.SetAt(0, &a, &out));
    EXPECT_EQ(out, &d);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(CItemListInspector::HasSoundRing(list));
}

TEST(ItemListTest, InsertAtCountAppendsAndPastCountChangesNothing)
{
    CItemList list;
    list.AddTail(&a);
    EXPECT_TRUE(list.InsertAt(1, &b));
    EXPECT_FALSE(list.InsertAt(3, &c));
    EXPECT_EQ(CItemListInspector::Items(list), (Items{&a, &b}));
    // The append left the cursor on the new tail at index 1, and the refused insert at 3 did not
    // move it.
    EXPECT_EQ(CItemListInspector::CursorIndex(list), 1);
}

TEST(ItemListTest, InsertInTheMiddleShiftsTheRestUpAndParksTheCursorAtTheTail)
{
    CItemList list;
    FillABC(list);
    // Puts the cursor on the head first, so the 3 seen below must come from the insert: four
    // items, with the tail at index 3.
    list.GetAt(0);
    EXPECT_TRUE(list.InsertAt(1, &d));
    EXPECT_EQ(CItemListInspector::Items(list), (Items{&a, &d, &b, &c}));
    EXPECT_EQ(CItemListInspector::CursorIndex(list), 3);
    EXPECT_TRUE(CItemListInspector::HasSoundRing(list));
}

TEST(ItemListTest, CursorWalksBackAndRemovalHandsOutTheItem)
{
    CItemList list;
    FillABC(list);
    EXPECT_EQ(list.GetAt(2), &c);
    EXPECT_EQ(list.GetAt(0), &a);
    EXPECT_EQ(CItemListInspector::CursorIndex(list), 0);

    void* removed = nullptr;
    EXPECT_TRUE(list.RemoveAt(1, &removed));
    EXPECT_EQ(removed, &b);
    EXPECT_EQ(list.GetCount(), 2u);
    // Removing index 1 closes the gap, so the third item now answers to index 1.
    EXPECT_EQ(list.GetAt(0), &a);
    EXPECT_EQ(list.GetAt(1), &c);
    EXPECT_TRUE(CItemListInspector::HasSoundRing(list));
}

TEST(ItemListTest, RemovingTheOnlyItemEmptiesTheList)
{
    CItemList list;
    list.AddHead(&a);
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(CItemListInspector::HasSoundRing(list));
    // Adding again shows that the emptied list can be built up from nothing.
    list.AddTail(&b);
    EXPECT_EQ(list.GetAt(0), &b);
}

TEST(ItemListTest, NegativeIndexIsOutOfRange)
{
    CItemList list;
    FillABC(list);
    // Indexes are unsigned, so -1 becomes 4294967295, which lies above the count and above the one
    // extra position that InsertAt accepts.
    const auto minusOne = static_cast<std::uint32_t>(-1);
    EXPECT_EQ(list.GetAt(minusOne), nullptr);
    EXPECT_FALSE(list.SetAt(minusOne, &d));
    EXPECT_FALSE(list.RemoveAt(minusOne));
    EXPECT_FALSE(list.InsertAt(minusOne, &d));
    EXPECT_EQ(CItemListInspector::Items(list), (Items{&a, &b, &c}));
}

TEST(ItemListTest, StoredNullLooksLikeOutOfRangeButCounts)
{
    CItemList list;
    list.AddTail(nullptr);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetAt(0), nullptr);
    void* old = &d;
    // GetAt returns null both for a stored null and for a bad index; the result of SetAt tells the
    // two apart. The output starts non-null, so reading null from it proves that it was written.
    EXPECT_TRUE(list.SetAt(0, &a, &old));
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(list.GetAt(0), &a);
}

TEST(ItemListTest, RemoveAllLeavesTheItemsAlive)
{
    std::vector<int> deleted;
    CCountedItem first(deleted, 1), second(deleted, 2), third(deleted, 3);
    {
        CItemList list;
        list.AddTail(&first);
        list.AddTail(&second);
        list.AddTail(&third);
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_TRUE(CItemListInspector::HasSoundRing(list));
    }
    // Has to be checked inside the test body, since the three local items log themselves when they
    // go out of scope.
    EXPECT_TRUE(deleted.empty());
}

TEST(ItemListTest, OwningListDeletesItsRemainingItemsFromLastToFirst)
{
    std::vector<int> deleted;
    CCountedItem* kept = new CCountedItem(deleted, 2);
    {
        CItemList list(true);
        list.AddTail(new CCountedItem(deleted, 1));
        list.AddTail(kept);
        list.AddTail(nullptr);
        list.AddTail(new CCountedItem(deleted, 3));
        // Removal hands the item back to the caller even in an owning list, so the test must
        // delete it itself.
        list.RemoveAt(1);
    }
    // The list held 1, null and 3 when it was destroyed: 3 goes first, the null is passed over,
    // then 1. The removed item 2 is absent because it is deleted only after this check.
    EXPECT_EQ(deleted, (std::vector<int>{3, 1}));
    delete kept;
}

TEST(ItemListTest, ListWithoutTheFlagDeletesNoItem)
{
    std::vector<int> deleted;
    CCountedItem first(deleted, 1), second(deleted, 2);
    {
        CItemList list;
        list.AddTail(&first);
        list.AddTail(&second);
    }
    EXPECT_TRUE(deleted.empty());
}

// The cursor index after each access is where the next walk starts, so it
// decides the cost: a forward loop must find the cursor one step behind.
TEST(ItemListCostTest, ForwardAndBackwardLoopsTakeOneStepPerAccess)
{
    CItemList list;
    char slots[50];
    for (char& slot : slots)
        list.AddTail(&slot);
    // Filling leaves the cursor at index 49; this brings it to 0, where the first pass of the loop
    // expects it.
    list.GetAt(0);
    for (std::uint32_t i = 1; i < 50; ++i)
    {
        ASSERT_EQ(CItemListInspector::CursorIndex(list), static_cast<std::int32_t>(i - 1));
        ASSERT_EQ(list.GetAt(i), &slots[i]);
    }
    // Testing before the decrement yields 49 down to 0 with an unsigned counter, where a condition
    // of i >= 0 would always hold.
    for (std::uint32_t i = 50; i-- > 0;)
    {
        ASSERT_EQ(list.GetAt(i), &slots[i]);
        ASSERT_EQ(CItemListInspector::CursorIndex(list), static_cast<std::int32_t>(i));
    }
}

TEST(ItemListCostTest, RemovalReturnsTheCursorToTheHead)
{
    CItemList list;
    FillABC(list);
    list.AddTail(&d);
    EXPECT_EQ(CItemListInspector::CursorIndex(list), 3);
    list.RemoveAt(2);
    EXPECT_EQ(CItemListInspector::CursorIndex(list), 0);
    // The list is now a, b, d, so index 2 is the tail this time, and the cursor still ends on the
    // head.
    list.RemoveAt(2);
    EXPECT_EQ(CItemListInspector::CursorIndex(list), 0);
    EXPECT_EQ(CItemListInspector::Items(list), (Items{&a, &b}));
}

TEST(ItemListCostTest, FailedOperationsLeaveTheCursorWhereItWas)
{
    CItemList list;
    FillABC(list);
    list.GetAt(1);
    list.GetAt(3);
    list.SetAt(3, &d);
    list.RemoveAt(3);
    // Uses 4 rather than 3, because with three items index 3 is a valid append for InsertAt and
    // would move the cursor.
    list.InsertAt(4, &d);
    EXPECT_EQ(CItemListInspector::CursorIndex(list), 1);
}

namespace
{

// The list and a std::list driven by the same operations, with the cursor
// index each operation must leave behind.
class CListModel
{
  public:
    explicit CListModel(unsigned seed) : random(seed) {}

    // Additions outweigh removals, so the list tends to grow between clearings. A full RemoveAll
    // comes up about once in 480 steps (1/12 times 1/40), which leaves room for long lists.
    void Step()
    {
        switch (Below(12))
        {
        case 0:
            AddHead();
            break;
        case 1:
        case 2:
            AddTail();
            break;
        case 3:
        case 4:
            InsertAt();
            break;
        case 5:
        case 6:
            GetAt();
            break;
        case 7:
            SetAt();
            break;
        case 8:
        case 9:
        case 10:
            RemoveAt();
            break;
        default:
            if (Below(40) == 0)
                RemoveAll();
            else if (Below(20) == 0)
                RemoveWhere();
            else
                GetAt();
        }
    }

    void ExpectSame() const
    {
        // Comes first because the comparison of items below follows the links and relies on them
        // being intact.
        ASSERT_TRUE(CItemListInspector::HasSoundRing(list));
        ASSERT_EQ(list.GetCount(), expected.size());
        ASSERT_EQ(CItemListInspector::Items(list), Items(expected.begin(), expected.end()));
        ASSERT_EQ(CItemListInspector::CursorIndex(list), cursorIndex);
    }

    std::uint32_t Count() const { return list.GetCount(); }

  private:
    std::uint32_t Below(std::uint32_t bound)
    {
        // The distribution includes both ends, hence bound - 1. A bound of 0 would wrap round, so
        // callers pass at least 1.
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random);
    }

    // Mostly in range, sometimes just past it or far out.
    std::uint32_t AnyIndex()
    {
        // With three items the first case gives 3 to 5, the second 4294967293 to 4294967295, and
        // the rest 0 to 3. An index equal to the size is in range for InsertAt alone.
        const auto size = static_cast<std::uint32_t>(expected.size());
        switch (Below(10))
        {
        case 0:
            return size + Below(3);
        case 1:
            return static_cast<std::uint32_t>(-1) - Below(3);
        default:
            return Below(size + 1);
        }
    }

    // One pick in ten is null and the others come from 16 addresses, so duplicates arise and
    // RemoveWhere can match several nodes.
    void* AnyItem() { return Below(10) == 0 ? nullptr : &slots[Below(sizeof slots)]; }

    // An index equal to the size gives end(), which insert accepts but which must not be
    // dereferenced.
    std::list<void*>::iterator At(std::uint32_t index) { return std::next(expected.begin(), index); }

    void AddHead()
    {
        void* item = AnyItem();
        list.AddHead(item);
        expected.push_front(item);
        cursorIndex = 0;
    }

    void AddTail()
    {
        void* item = AnyItem();
        list.AddTail(item);
        expected.push_back(item);
        cursorIndex = static_cast<std::int32_t>(expected.size() - 1);
    }

    void InsertAt()
    {
        const std::uint32_t index = AnyIndex();
        void* item = AnyItem();
        const bool inRange = index <= expected.size();
        ASSERT_EQ(list.InsertAt(index, item), inRange) << "index " << index;
        if (!inRange)
            return;
        expected.insert(At(index), item);
        // Inserting at 0 leaves the cursor on the new head, any other position on the tail: an
        // insert at 2 into four items leaves it at 4.
        cursorIndex = index == 0 ? 0 : static_cast<std::int32_t>(expected.size() - 1);
    }

    void GetAt()
    {
        const std::uint32_t index = AnyIndex();
        if (index < expected.size())
        {
            ASSERT_EQ(list.GetAt(index), *At(index)) << "index " << index;
            cursorIndex = static_cast<std::int32_t>(index);
        }
        else
            ASSERT_EQ(list.GetAt(index), nullptr) << "index " << index;
    }

    void SetAt()
    {
        const std::uint32_t index = AnyIndex();
        void* item = AnyItem();
        // This address is neither null nor one of the slots, so it cannot be a stored item. If it
        // is still there, the call wrote nothing.
        void* old = &outsider;
        const bool inRange = index < expected.size();
        ASSERT_EQ(list.SetAt(index, item, &old), inRange) << "index " << index;
        if (!inRange)
        {
            ASSERT_EQ(old, &outsider);
            return;
        }
        ASSERT_EQ(old, *At(index));
        *At(index) = item;
        cursorIndex = static_cast<std::int32_t>(index);
    }

    void RemoveAt()
    {
        const std::uint32_t index = AnyIndex();
        void* removed = &outsider;
        const bool inRange = index < expected.size();
        ASSERT_EQ(list.RemoveAt(index, &removed), inRange) << "index " << index;
        if (!inRange)
        {
            ASSERT_EQ(removed, &outsider);
            return;
        }
        // Compared before the erase, which would put the next item at this index.
        ASSERT_EQ(removed, *At(index));
        expected.erase(At(index));
        cursorIndex = 0;
    }

    // Every item is asked once, from the tail to the head.
    void RemoveWhere()
    {
        void* unwanted = AnyItem();
        std::vector<void*> asked;
        list.RemoveWhere(
            [&](void* item)
            {
                asked.push_back(item);
                return item == unwanted;
            });
        // Compared with the model before its own removal, so that unwanted items are expected
        // among those asked as well.
        ASSERT_EQ(asked, Items(expected.rbegin(), expected.rend()));
        expected.remove(unwanted);
        // Holds even when nothing matched.
        cursorIndex = 0;
    }

    void RemoveAll()
    {
        list.RemoveAll();
        expected.clear();
        cursorIndex = 0;
    }

    std::mt19937 random;
    char slots[16] = {};
    char outsider = 0;
    CItemList list;
    std::list<void*> expected;
    // Index the list's cursor must have now; operations that are refused leave it unchanged.
    std::int32_t cursorIndex = 0;
};

} // namespace

TEST(ItemListModelTest, AgreesWithStdListOverRandomOperations)
{
    CListModel model(20240611);
    std::uint32_t longest = 0;
    for (int step = 0; step < 20000; ++step)
    {
        // A failed ASSERT returns only from the function it is in, so this wrapper is what stops
        // the run at the first bad step.
        ASSERT_NO_FATAL_FAILURE(model.Step()) << "at step " << step;
        ASSERT_NO_FATAL_FAILURE(model.ExpectSame()) << "after step " << step;
        longest = std::max(longest, model.Count());
    }
    // Guards the test itself: if the mix of operations kept the list short, the walks would hardly
    // be exercised.
    EXPECT_GT(longest, 20u) << "the operations never built a list long enough to walk";
}
