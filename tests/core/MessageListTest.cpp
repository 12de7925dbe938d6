/*
 * Tests the list of mail records that the checks of the accounts keep up to date: the states a
 * record goes through, the search by account and uid, the counts, the removals and the sort by
 * date. The list owns its records, so records that log their own deletion show what a removal
 * destroyed and in which order. The fixture imitates a check by marking an account's records
 * unseen and then giving those still on the server their next state. The last test compares the
 * search with a plain walk of the list through thousands of random changes.
 */
#include "check/MessageList.h"

#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

using Uids = std::vector<std::string>;

// A record that reports its own deletion, so that a test sees which records
// an operation deleted, and a record deleted twice shows up twice.
class CTrackedMessage : public CMessageInfo
{
  public:
    explicit CTrackedMessage(Uids& log) : deleted(log) {}
    // Runs before the base destructor, so uid can still be copied. It has to be set by then, as a
    // string cannot be made from null.
    ~CTrackedMessage() override { deleted.push_back(uid); }

  private:
    Uids& deleted;
};

struct CRecord
{
    const char* account;
    const char* uid;
    std::int32_t state;
    const char* received;
    const char* date;
};

class MessageListTest : public testing::Test
{
  protected:
    // The list takes the record over. The pointer returned is only for looking at it and is good
    // until the record is removed.
    CMessageInfo* Add(const CRecord& record)
    {
        CTrackedMessage* message = new CTrackedMessage(deleted);
        message->SetAccount(record.account);
        message->SetUid(record.uid);
        message->state = record.state;
        message->SetReceived(record.received);
        message->SetDate(record.date);
        AddMessage(messages, message);
        return message;
    }

    void AddAll(const std::vector<CRecord>& records)
    {
        for (const CRecord& record : records)
            Add(record);
    }

    // For tests where only the state matters: each record gets the same stamps, with a date that
    // is the received time without its seconds.
    CMessageInfo* Add(const char* account, const char* uid, std::int32_t state)
    {
        return Add({account, uid, state, "1998/05/01 10:00:00", "1998/05/01 10:00"});
    }

    Uids UidsInOrder() const
    {
        Uids uids;
        for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
            uids.push_back(MessageAt(messages, i)->uid);
        return uids;
    }

    std::vector<std::int32_t> States() const
    {
        std::vector<std::int32_t> states;
        for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
            states.push_back(MessageAt(messages, i)->state);
        return states;
    }

    // What a check of the account does to the records it finds: it marks
    // them unseen, then meets again those whose uids the server still lists.
    void Check(const char* account, const char* lastInbox, bool quiet, const Uids& onServer)
    {
        // Marking comes first, so that a record the server no longer lists stands out by staying
        // MessageUnseen. The state from before the check is kept in previousState, and the next
        // state is worked out from there.
        MarkAccountUnseen(messages, account);
        for (const std::string& uid : onServer)
        {
            CMessageInfo* message = FindMessage(messages, account, uid.c_str());
            // A failed ASSERT leaves only this function; the test that called Check goes on.
            ASSERT_NE(message, nullptr) << uid;
            message->state = StateOnRevisit(*message, lastInbox, quiet);
        }
    }

    // Declared before the list, which reports into it when it is destroyed.
    Uids deleted;
    CMessageList messages;
};

// Equal stamps still make a record new; it has to be received earlier to be old. With an empty
// LastInbox nothing is old, and an empty received stamp counts as earlier than a filled LastInbox.
TEST(MessageStateTest, NewRecordIsOldOnlyWhenReceivedBeforeLastInbox)
{
    struct
    {
        const char* received;
        const char* lastInbox;
        std::int32_t state;
    } const cases[] = {
        {"1998/05/01 09:59:59", "1998/05/01 10:00:00", MessageOld},
        {"1998/05/01 10:00:00", "1998/05/01 10:00:00", MessageNew},
        {"1998/05/01 10:00:01", "1998/05/01 10:00:00", MessageNew},
        {"1997/12/31 23:59:59", "", MessageNew},
        {"", "", MessageNew},
        {"", "1998/05/01 10:00:00", MessageOld},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateOfNewRecord(c.received, c.lastInbox), c.state) << c.received << " / " << c.lastInbox;
}

TEST_F(MessageListTest, RevisitFollowsTheTransitionTable)
{
    // Take a new record received at 10:00:00. With LastInbox at the same second a normal check
    // makes it announced, and with an earlier LastInbox a quiet check leaves it new. With
    // LastInbox one second later an announced record becomes old even in a quiet check. Old and
    // hidden records keep their states throughout.
    struct
    {
        std::int32_t before;
        const char* received;
        const char* lastInbox;
        bool quiet;
        std::int32_t after;
    } const cases[] = {
        {MessageOld, "1998/05/01 10:00:00", "1998/05/02 08:00:00", false, MessageOld},
        {MessageOld, "1998/05/01 10:00:00", "1998/05/02 08:00:00", true, MessageOld},
        {MessageNew, "1998/05/01 10:00:00", "1998/05/01 10:00:00", false, MessageAnnounced},
        {MessageNew, "1998/05/01 10:00:00", "", false, MessageAnnounced},
        {MessageAnnounced, "1998/05/01 10:00:00", "1998/04/30 08:00:00", false, MessageAnnounced},
        {MessageNew, "1998/05/01 10:00:00", "1998/04/30 08:00:00", true, MessageNew},
        {MessageAnnounced, "1998/05/01 10:00:00", "1998/04/30 08:00:00", true, MessageAnnounced},
        {MessageNew, "1998/05/01 10:00:00", "1998/05/01 10:00:01", false, MessageOld},
        {MessageAnnounced, "1998/05/01 10:00:00", "1998/05/01 10:00:01", true, MessageOld},
        {MessageHidden, "1998/05/01 10:00:00", "", false, MessageHidden},
        {MessageHidden, "1998/05/01 10:00:00", "1998/05/02 08:00:00", true, MessageHidden},
    };
    for (const auto& c : cases)
    {
        CMessageInfo* message = Add({"Home", "1", c.before, c.received, ""});
        Check("Home", c.lastInbox, c.quiet, {"1"});
        EXPECT_EQ(message->state, c.after) << "from " << c.before << ", received " << c.received
                                           << ", LastInbox " << c.lastInbox << (c.quiet ? ", quiet" : "");
        // Every row uses the same account and uid, so the record has to go before the next row, or
        // the search could find the earlier one.
        RemoveAccountMessages(messages, "Home");
    }
}

TEST_F(MessageListTest, MarkAccountUnseenTouchesOnlyTheAccountsVisibleRecords)
{
    Add("Home", "1", MessageOld);
    Add("Work", "1", MessageNew);
    Add("Home", "2", MessageAnnounced);
    Add("Home", "3", MessageHidden);
    // Differs from the marked account only in letter case and has to count as another account.
    Add("home", "4", MessageNew);

    MarkAccountUnseen(messages, "Home");

    EXPECT_EQ(States(), (std::vector<std::int32_t>{MessageUnseen, MessageNew, MessageUnseen, MessageHidden,
                                                   MessageNew}));
    EXPECT_EQ(MessageAt(messages, 0)->previousState, MessageOld);
    EXPECT_EQ(MessageAt(messages, 2)->previousState, MessageAnnounced);
    // The hidden record was passed over, so previousState still holds the 0 it started with.
    EXPECT_EQ(MessageAt(messages, 3)->previousState, 0);
}

TEST_F(MessageListTest, RecordsNotMetStayUnseenAndHiddenOnesStayHidden)
{
    Add("Home", "1", MessageAnnounced);
    Add("Home", "2", MessageAnnounced);
    Add("Home", "3", MessageHidden);

    // Only the second record is still on the server. It gets back the announced state, the first
    // stays unseen, and the hidden one was never marked.
    Check("Home", "", false, {"2"});

    EXPECT_EQ(States(), (std::vector<std::int32_t>{MessageUnseen, MessageAnnounced, MessageHidden}));
}

TEST_F(MessageListTest, RestoringGivesOnlyTheAccountsUnseenRecordsTheirEarlierStates)
{
    Add("Home", "1", MessageOld);
    Add("Home", "2", MessageAnnounced);
    Add("Home", "3", MessageHidden);
    Add("Work", "1", MessageNew);
    MarkAccountUnseen(messages, "Home");
    // Marked as well, so that a restoring that reached beyond Home would show in the last record.
    MarkAccountUnseen(messages, "Work");
    MessageAt(messages, 1)->state = MessageOld; // met again by the reading that failed

    RestoreAccountUnseen(messages, "Home");

    // The second record was announced before the marking, but it is no longer unseen, so it keeps
    // the old state it got since.
    EXPECT_EQ(States(), (std::vector<std::int32_t>{MessageOld, MessageOld, MessageHidden, MessageUnseen}));
}

TEST_F(MessageListTest, RecordWithoutUidIsRefusedAndReported)
{
    CTestSettings settings(LogNormal);
    // Lives on the stack, which works only because a refused record is not taken over: a list that
    // owned it would try to delete it.
    CMessageInfo withoutUid;

    EXPECT_FALSE(AddMessage(messages, &withoutUid));
    EXPECT_FALSE(AddMessage(messages, nullptr));

    EXPECT_EQ(messages.GetCount(), 0u);
    const std::vector<std::string> lines = LogLinesNewestFirst();
    ASSERT_EQ(lines.size(), 2u);
    // rfind from position 0 tests how the line begins. The expected text stops after the file
    // name, so the rest of the line may vary.
    EXPECT_EQ(
        lines[0].rfind("Internal error: message == nullptr || message->uid == nullptr (MessageList.cpp, ", 0),
        0u)
        << lines[0];
    EXPECT_EQ(g_activityLog.errorFlag, 1);
}

TEST_F(MessageListTest, StartingTheMailProgramTurnsNewIntoOldAtTheNextNormalCheck)
{
    Add({"Home", "1", MessageOld, "1998/05/01 08:00:00", ""});
    Add({"Home", "2", MessageAnnounced, "1998/05/01 10:00:00", ""});
    Add({"Home", "3", MessageNew, "1998/05/01 11:00:00", ""});
    std::int32_t newCount = -1, unreadCount = -1;
    // Announced and new records both count as new, which makes 2; the old one is added in the
    // unread count, which makes 3.
    CountForAccount(messages, "Home", newCount, unreadCount);
    EXPECT_EQ(newCount, 2);
    EXPECT_EQ(unreadCount, 3);

    // LastInbox is later than all three received times, so every record turns old. They leave the
    // new count but remain unread.
    Check("Home", "1998/05/01 12:00:00", false, {"1", "2", "3"});

    CountForAccount(messages, "Home", newCount, unreadCount);
    EXPECT_EQ(newCount, 0);
    EXPECT_EQ(unreadCount, 3);
}

TEST_F(MessageListTest, FindMessageMatchesAccountAndUidExactly)
{
    // An empty list is no special case for the caller: the answer is null, as for any pair not
    // found.
    EXPECT_EQ(FindMessage(messages, "Home", "1"), nullptr);

    CMessageInfo* home = Add("Home", "1", MessageNew);
    CMessageInfo* work = Add("Work", "1", MessageNew);
    CMessageInfo* upper = Add("Home", "A", MessageNew);

    EXPECT_EQ(FindMessage(messages, "Home", "1"), home);
    EXPECT_EQ(FindMessage(messages, "Work", "1"), work);
    EXPECT_EQ(FindMessage(messages, "Home", "A"), upper);
    EXPECT_EQ(FindMessage(messages, "home", "1"), nullptr);
    EXPECT_EQ(FindMessage(messages, "Home", "a"), nullptr);
    // Sharing a beginning is not enough: "10" must not find "1", nor "Hom" find "Home".
    EXPECT_EQ(FindMessage(messages, "Home", "10"), nullptr);
    EXPECT_EQ(FindMessage(messages, "Hom", "1"), nullptr);
}

TEST_F(MessageListTest, SameUidOnTwoAccountsKeepsSeparateStates)
{
    Add("Home", "1", MessageNew);
    Add("Work", "1", MessageNew);

    // LastInbox is later than both records, yet only the one in the checked account may turn old,
    // although the uids are the same.
    Check("Home", "1998/05/02 00:00:00", false, {"1"});

    EXPECT_EQ(FindMessage(messages, "Home", "1")->state, MessageOld);
    EXPECT_EQ(FindMessage(messages, "Work", "1")->state, MessageNew);
}

TEST_F(MessageListTest, EachStateCountsAsTheTableSays)
{
    struct
    {
        std::int32_t state;
        std::int32_t newCount;
        std::int32_t unreadCount;
    } const cases[] = {
        {MessageUnseen, 0, 0},    {MessageOld, 0, 1},    {MessageNew, 1, 1},
        {MessageAnnounced, 1, 1}, {MessageHidden, 0, 0}, {MessageGone, 0, 0},
    };
    for (const auto& c : cases)
    {
        Add("Home", "1", c.state);
        // Starts at -1, so that a count of 0 has to be written and cannot be left over.
        std::int32_t newCount = -1, unreadCount = -1;
        CountNewAndUnread(messages, newCount, unreadCount);
        EXPECT_EQ(newCount, c.newCount) << "state " << c.state;
        EXPECT_EQ(unreadCount, c.unreadCount) << "state " << c.state;
        RemoveAccountMessages(messages, "Home");
    }
}

TEST_F(MessageListTest, CountsCoverTheWholeListOrOneAccount)
{
    std::int32_t newCount = -1, unreadCount = -1;
    CountNewAndUnread(messages, newCount, unreadCount);
    EXPECT_EQ(newCount, 0);
    EXPECT_EQ(unreadCount, 0);

    Add("Home", "1", MessageOld);
    Add("Home", "2", MessageAnnounced);
    Add("Home", "3", MessageAnnounced);
    CountNewAndUnread(messages, newCount, unreadCount);
    EXPECT_EQ(newCount, 2);
    EXPECT_EQ(unreadCount, 3);

    Add("Work", "1", MessageNew);
    Add("home", "1", MessageNew);
    Add("Work", "2", MessageHidden);
    CountNewAndUnread(messages, newCount, unreadCount);
    // The two new records of Work and home raise the new count from 2 to 4 and the unread count
    // from 3 to 5. The hidden record adds to neither.
    EXPECT_EQ(newCount, 4);
    EXPECT_EQ(unreadCount, 5);
    CountForAccount(messages, "Home", newCount, unreadCount);
    EXPECT_EQ(newCount, 2);
    EXPECT_EQ(unreadCount, 3);
    CountForAccount(messages, "Work", newCount, unreadCount);
    EXPECT_EQ(newCount, 1);
    EXPECT_EQ(unreadCount, 1);
    // An account without records gives 0 twice and does not leave the previous numbers standing.
    CountForAccount(messages, "Other", newCount, unreadCount);
    EXPECT_EQ(newCount, 0);
    EXPECT_EQ(unreadCount, 0);
}

TEST_F(MessageListTest, RemoveGoneDeletesExactlyTheGoneRecords)
{
    // The gone records are placed where a removal goes wrong most easily: two side by side at the
    // front, one between records that stay, and one at the very end.
    Add("Home", "g1", MessageGone);
    Add("Home", "g2", MessageGone);
    Add("Home", "keep1", MessageUnseen);
    Add("Work", "g3", MessageGone);
    Add("Home", "keep2", MessageHidden);
    Add("Home", "keep3", MessageAnnounced);
    Add("Work", "g4", MessageGone);

    RemoveGone(messages);

    EXPECT_EQ(UidsInOrder(), (Uids{"keep1", "keep2", "keep3"}));
    // The last record goes first. Working from the end, a removal does not move the records that
    // are still to be looked at.
    EXPECT_EQ(deleted, (Uids{"g4", "g3", "g2", "g1"}));

    // With nothing gone any more, a second call deletes nothing, and no record is deleted twice.
    RemoveGone(messages);
    EXPECT_EQ(deleted.size(), 4u);
}

TEST_F(MessageListTest, RemoveAccountMessagesDeletesEveryStateOfThatAccountOnly)
{
    // Home has a record in each of the six states, since here, unlike in RemoveGone, the state
    // does not matter.
    Add("Home", "h0", MessageUnseen);
    Add("Work", "w1", MessageNew);
    Add("Home", "h1", MessageOld);
    Add("Home", "h2", MessageNew);
    Add("home", "x1", MessageNew);
    Add("Home", "h3", MessageAnnounced);
    Add("Home", "h4", MessageHidden);
    Add("Home", "h5", MessageGone);

    RemoveAccountMessages(messages, "Home");

    EXPECT_EQ(UidsInOrder(), (Uids{"w1", "x1"}));
    EXPECT_EQ(deleted, (Uids{"h5", "h4", "h3", "h2", "h1", "h0"}));

    // An account without records is no error and leaves the list as it is.
    RemoveAccountMessages(messages, "Other");
    EXPECT_EQ(UidsInOrder(), (Uids{"w1", "x1"}));
}

TEST_F(MessageListTest, AcknowledgeAndUnhideMoveOnlyTheirOwnState)
{
    const std::vector<std::int32_t> allStates = {MessageUnseen,    MessageOld,    MessageNew,
                                                 MessageAnnounced, MessageHidden, MessageGone};
    // The six records share one account and uid. The list takes such duplicates, and they are told
    // apart here by their places.
    for (std::int32_t state : allStates)
        Add("Home", "1", state);

    // Only MessageNew moves, to MessageAnnounced; the hidden record is not acknowledged.
    AcknowledgeNew(messages);
    EXPECT_EQ(States(), (std::vector<std::int32_t>{MessageUnseen, MessageOld, MessageAnnounced,
                                                   MessageAnnounced, MessageHidden, MessageGone}));
    // An unhidden record comes back as announced and not as new.
    UnhideAll(messages);
    EXPECT_EQ(States(), (std::vector<std::int32_t>{MessageUnseen, MessageOld, MessageAnnounced,
                                                   MessageAnnounced, MessageAnnounced, MessageGone}));
    // Once more in the other order: neither call finds a record left to change, so the states stay
    // put.
    UnhideAll(messages);
    AcknowledgeNew(messages);
    EXPECT_EQ(States(), (std::vector<std::int32_t>{MessageUnseen, MessageOld, MessageAnnounced,
                                                   MessageAnnounced, MessageAnnounced, MessageGone}));
    EXPECT_TRUE(deleted.empty());
}

TEST_F(MessageListTest, SortByDatePutsTheNewestFirst)
{
    // The cases run from an empty list and a single record to a list in exactly the wrong order.
    // The last has odd dates: an all-zero date sorts below the real ones, and an empty date goes
    // to the very end.
    struct
    {
        std::vector<const char*> dates;
        std::vector<const char*> sorted;
    } const cases[] = {
        {{}, {}},
        {{"1998/05/01 10:00"}, {"1998/05/01 10:00"}},
        {{"1998/05/01 10:00", "1998/05/02 09:00", "1998/04/30 23:59"},
         {"1998/05/02 09:00", "1998/05/01 10:00", "1998/04/30 23:59"}},
        {{"1998/01/01 00:00", "1998/01/01 00:01", "1998/01/01 00:02", "1998/01/01 00:03"},
         {"1998/01/01 00:03", "1998/01/01 00:02", "1998/01/01 00:01", "1998/01/01 00:00"}},
        {{"", "2005/01/01 00:00", "0000/00/00 00:00", "1999/12/31 23:59", "2005/01/01 00:00"},
         {"2005/01/01 00:00", "2005/01/01 00:00", "1999/12/31 23:59", "0000/00/00 00:00", ""}},
    };
    for (const auto& c : cases)
    {
        Uids expected;
        for (std::size_t i = 0; i < c.dates.size(); ++i)
        {
            // The place before the sort serves as uid, so that the uids show afterwards whether a
            // record was lost or doubled.
            const std::string uid = std::to_string(i);
            Add({"Home", uid.c_str(), MessageNew, "", c.dates[i]});
        }
        SortByDate(messages);
        ASSERT_EQ(messages.GetCount(), c.sorted.size());
        Uids seen;
        for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
        {
            EXPECT_STREQ(MessageAt(messages, i)->date, c.sorted[i]) << "index " << i;
            seen.push_back(MessageAt(messages, i)->uid);
        }
        // Text order is also number order here, since no case has more than five records and each
        // uid is a single digit.
        std::sort(seen.begin(), seen.end());
        Uids all;
        for (std::size_t i = 0; i < c.dates.size(); ++i)
            all.push_back(std::to_string(i));
        EXPECT_EQ(seen, all) << "every record kept exactly once";
        RemoveAccountMessages(messages, "Home");
    }
}

TEST_F(MessageListTest, SortByDateKeepsTheOrderOfEqualDates)
{
    // Only the dates decide; account, uid and state differ to make the records recognisable.
    const char* const older = "1998/05/01 10:00";
    const char* const newer = "1998/05/02 10:00";
    AddAll({{"Home", "a", MessageNew, "", older},
            {"Home", "b", MessageNew, "", newer},
            {"Work", "a", MessageNew, "", older},
            {"Home", "c", MessageNew, "", newer},
            {"Home", "a", MessageOld, "", newer}});
    SortByDate(messages);
    std::vector<std::string> order;
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
        order.push_back(std::string(MessageAt(messages, i)->account) + "/" + MessageAt(messages, i)->uid);
    // The newer three come first in the order they were added: b, c, then the second a. The older
    // two follow, Home before Work, also as added.
    EXPECT_EQ(order, (std::vector<std::string>{"Home/b", "Home/c", "Home/a", "Home/a", "Work/a"}));
    // The pair held twice now finds the record that the sort put first.
    EXPECT_EQ(FindMessage(messages, "Home", "a")->state, MessageOld);
}

TEST(MessageListOwnershipTest, OwningListDeletesItsRecordsFromLastToFirst)
{
    // Declared outside the block, so that it outlives the list, whose records report into it when
    // the block ends.
    Uids deleted;
    {
        CMessageList messages;
        for (const char* uid : {"1", "2", "3"})
        {
            CTrackedMessage* message = new CTrackedMessage(deleted);
            message->SetUid(uid);
            AddMessage(messages, message);
        }
    }
    EXPECT_EQ(deleted, (Uids{"3", "2", "1"}));
}

// What the index stands in for: the first record of the pair met by walking
// the list.
CMessageInfo* FirstByWalking(const CItemList& messages, const char* account, const char* uid)
{
    // Compares exactly, letter case included, and returns at the first match, so with several
    // records of one pair the lowest index wins.
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        CMessageInfo* message = MessageAt(messages, i);
        if (std::strcmp(message->account, account) == 0 && std::strcmp(message->uid, uid) == 0)
            return message;
    }
    return nullptr;
}

// Few accounts and uids, so that pairs come back after they went, several
// records share a pair, and names differ only in letter case or length.
const char* const kAccounts[] = {"Home", "home", "Work", ""};
// The last uid is longer than the text that common std::string implementations store inside the
// object, so such strings are covered as well.
const char* const kUids[] = {"1", "10", "A", "a", "", "000000013c6f2a9e-a-uid-past-the-short-text-buffer"};
const char* const kDates[] = {"1998/05/01 10:00", "1998/05/02 09:00", "1998/04/30 23:59", ""};

TEST(MessageListIndexTest, FindsWhatAWalkOfTheListFindsThroughRandomAddsRemovalsAndSorts)
{
    // A fixed seed repeats the same steps in each run, so a failure comes back at the same step.
    // Another standard library may draw a different sequence, as the distributions are left to it.
    std::mt19937 random(19980501);
    // Gives an index from 0 to count - 1. count must not be 0, because the subtraction would wrap
    // around.
    const auto pick = [&random](std::size_t count)
    { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    CMessageList messages;
    // The weights add up to 17, with 12 for adding, so about seven steps in ten add a record and
    // the list has time to grow between removals.
    const struct
    {
        const char* name;
        int weight;
        std::function<void()> apply;
    } operations[] = {
        {"AddMessage", 12,
         [&]
         {
             auto* message = new CMessageInfo;
             message->SetAccount(kAccounts[pick(std::size(kAccounts))]);
             message->SetUid(kUids[pick(std::size(kUids))]);
             message->SetDate(kDates[pick(std::size(kDates))]);
             // Draws from 0 to MessageGone, so a record may already be gone when it is added and
             // is then deleted by the next RemoveGone.
             message->state = static_cast<std::int32_t>(pick(MessageGone + 1));
             AddMessage(messages, message);
         }},
        {"RemoveGone", 2,
         [&]
         {
             // About one record in four is marked gone first. The state is no part of the pair
             // searched for, so setting it directly leaves the search as it was.
             for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
             {
                 if (pick(4) == 0)
                     MessageAt(messages, i)->state = MessageGone;
             }
             RemoveGone(messages);
         }},
        {"RemoveAccountMessages", 1,
         [&] { RemoveAccountMessages(messages, kAccounts[pick(std::size(kAccounts))]); }},
        {"SortByDate", 2, [&] { SortByDate(messages); }},
    };
    std::vector<int> weights;
    // Kept in the order of operations, so that the number drawn is an index into that array.
    for (const auto& operation : operations)
        weights.push_back(operation.weight);
    std::discrete_distribution<std::size_t> nextOperation(weights.begin(), weights.end());

    for (int step = 0; step < 3000; ++step)
    {
        const auto& operation = operations[nextOperation(random)];
        operation.apply();
        // Every step looks up all 24 pairs, those without a record included, so a search that
        // still finds a deleted record fails right after the step that caused it.
        for (const char* account : kAccounts)
        {
            for (const char* uid : kUids)
            {
                // The pointers are compared and not the contents: where records share a pair, the
                // search has to give the first of them, also after a sort or a removal has changed
                // which one that is.
                ASSERT_EQ(FindMessage(messages, account, uid), FirstByWalking(messages, account, uid))
                    << "after step " << step << ", " << operation.name << ", of " << messages.GetCount()
                    << " records: account \"" << account << "\", uid \"" << uid << "\"";
            }
        }
    }
}

} // namespace
