// Reading an opened mailbox into the message list, as every check does for
// each account, against a mailbox that the test fills.
#include "check/CheckRun.h"

#include "accounts/MailAccount.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "check/MessageList.h"
#include "notify/NotifyPass.h"
#include "protocols/Mailbox.h"
#include "protocols/MessageException.h"
#include "protocols/SocketException.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace
{

// The uid and date come first so that a test can write {"uid-1", "2003/07/01 10:52:37"} and leave
// the other fields at their defaults. The size is what the header claims and is not worked out
// from the text, so a test can make the two disagree.
struct CFakeMessage
{
    std::string uid;
    std::string date; // a time stamp, as the readers give it
    std::string author = "Ann <ann@example.org>";
    std::string subject = "Hello";
    int size = 20;
    std::string text = "";
};

// A mailbox whose messages the test lists. throwAt, when not negative, makes
// the header of that index throw instead, as a dropped connection does.
class CFakeMailbox : public CMailbox
{
  public:
    // A non-zero start rewinds to the first message and is set back to 0, so the caller's next
    // call goes on from there. The result is 1 with the fields filled in, or 0 once the list is
    // used up, when the fields are left untouched.
    int FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size) override
    {
        if (*start)
        {
            *start = 0;
            next = 0;
        }
        // Tested before the end of the list and before next moves on, so a repeated call without a
        // rewind throws again. With throwAt at 2, the headers of indexes 0 and 1 are delivered
        // first.
        if (next == throwAt)
            throw CSocketException(SocketReadError, nullptr);
        if (next >= static_cast<int>(messages.size()))
            return 0;
        const CFakeMessage& message = messages[static_cast<std::size_t>(next++)];
        CopyInto(uid, message.uid, kUidSize);
        CopyInto(author, message.author, kAuthorSize);
        CopyInto(subject, message.subject, kSubjectSize);
        CopyInto(date, message.date, kDateSize);
        *size = message.size;
        return 1;
    }

    // The size counts the terminator, so at most size - 1 characters are given: a size of 21
    // yields up to 20, and a size of 1 yields an empty text. A uid that is not listed leaves the
    // text as it was.
    int FetchText(int maxLines, const char* uid, std::string& text, int size) override
    {
        // Noted before the throw, so a fetch that fails is still listed as a request.
        textRequests.push_back({uid, size});
        EXPECT_EQ(maxLines, 16384);
        if (throwInText)
            throw CSocketException(SocketReadError, "Socket Read Error: text");
        for (const CFakeMessage& message : messages)
        {
            if (message.uid == uid)
                text = message.text.substr(0, static_cast<std::size_t>(size) - 1);
        }
        return 1;
    }

    int DeleteMessage(const char*) override { return 0; }

    int IsUnread(const char* uid) override { return read.count(uid) == 0 ? 1 : 0; }

    struct CTextRequest
    {
        std::string uid;
        int size;
    };

    std::vector<CFakeMessage> messages;
    std::set<std::string> read;
    int throwAt = -1;
    bool throwInText = false;
    std::vector<CTextRequest> textRequests;

  private:
    // strncpy writes no terminator when the source fills the space, so the last byte is set by
    // hand. It also pads a short source with zeros, so the target must really have the given size,
    // even for an empty string.
    static void CopyInto(char* target, const std::string& source, int size)
    {
        std::strncpy(target, source.c_str(), static_cast<std::size_t>(size) - 1);
        target[size - 1] = '\0';
    }

    int next = 0;
};

// The stamp has the same layout as the records' stamps: fixed width, largest unit first. Comparing
// two of them as strings therefore compares the times. The 19 characters and the terminator need
// 20 bytes.
std::string LocalNow()
{
    const std::time_t now = std::time(nullptr);
    char stamp[kTimeStampSize];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", std::localtime(&now));
    return stamp;
}

// Each test starts with an account named "Home", an empty list and a fresh check. A second Read in
// the same test goes on with the same list and check, so what the first one left in them counts,
// just as it does from one account to the next within a check.
class CheckRunTest : public testing::Test
{
  protected:
    void SetUp() override { std::strcpy(account.Name, "Home"); }

    // Returns the new-in-account count.
    std::int32_t Read()
    {
        // Reset for each reading, so that a true found afterwards was set by this call and not by
        // an earlier one.
        completed = false;
        return ReadMailbox(mailbox, account, messages, check, completed);
    }

    // The record goes into the list, and the returned pointer lets a test look at that same record
    // after a reading or a pass. Nothing is checked for duplicates here, so a test can list one
    // uid under two accounts.
    CMessageInfo* Add(const char* accountName, const char* uid, std::int32_t state, const char* received)
    {
        auto* message = new CMessageInfo;
        message->SetAccount(accountName);
        message->SetUid(uid);
        message->state = state;
        message->SetReceived(received);
        AddMessage(messages, message);
        return message;
    }

    CMessageInfo* Find(const char* uid) const { return FindMessage(messages, account.Name, uid); }

    // The pass that follows every check, with a default notification that
    // shows nothing.
    void Notify()
    {
        CDefaultNotification quiet;
        quiet.Beep = 0;
        quiet.Envelope = 0;
        // The global points at a local object, so it is set back to null before that object goes
        // out of scope.
        g_notifications.defaultNotification = &quiet;
        NotifyNewMail(messages, 0, 0);
        g_notifications.defaultNotification = nullptr;
    }

    CTestSettings settings{LogNormal};
    CPop3Account account;
    CFakeMailbox mailbox;
    CMessageList messages;
    CCheckProgress check;
    bool completed = false;
};

// Author and subject keep 49 of their 70 characters, and the date loses its seconds, ":37". The
// account name of 60 characters is kept whole, and the size is the header's figure. No text is
// fetched, because the check does not ask for it.
TEST_F(CheckRunTest, NewRecordTakesTheHeaderCutToItsFields)
{
    CFakeMessage message{"uid-1", "2003/07/01 10:52:37"};
    message.author = std::string(70, 'a');
    message.subject = std::string(70, 's');
    message.size = 1234;
    mailbox.messages = {message};
    std::strcpy(account.Name, std::string(60, 'n').c_str());

    EXPECT_EQ(Read(), 1);
    EXPECT_TRUE(completed);
    ASSERT_EQ(messages.GetCount(), 1u);
    const CMessageInfo& record = *MessageAt(messages, 0);
    EXPECT_STREQ(record.uid, "uid-1");
    EXPECT_EQ(std::string(record.author), std::string(49, 'a'));
    EXPECT_EQ(std::string(record.subject), std::string(49, 's'));
    EXPECT_STREQ(record.date, "2003/07/01 10:52");
    EXPECT_EQ(std::string(record.account), std::string(60, 'n'));
    EXPECT_EQ(record.size, 1234);
    EXPECT_EQ(record.previewed, 0);
    EXPECT_EQ(record.text, nullptr);
    EXPECT_EQ(record.state, MessageNew);
    EXPECT_TRUE(check.foundNew);
    EXPECT_TRUE(check.success);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{});
}

// The state follows from comparing the record's received stamp with the account's last-inbox
// stamp: before it is old, at it or after it is new. firstCheck decides where the received stamp
// comes from: the message's own date in a first check, the time of the check in a later one.
struct CNewRecordCase
{
    const char* name;
    bool firstCheck;
    const char* date;
    const char* lastInbox;
    std::int32_t state;
};

// clang-format off
const CNewRecordCase newRecordCases[] = {
    {"FirstCheckDateBeforeLastInboxIsOld",  true,  "2003/07/01 10:52:36", "2003/07/01 10:52:37", MessageOld},
    {"FirstCheckDateAtLastInboxIsNew",      true,  "2003/07/01 10:52:37", "2003/07/01 10:52:37", MessageNew},
    {"FirstCheckDateAfterLastInboxIsNew",   true,  "2003/07/01 10:52:38", "2003/07/01 10:52:37", MessageNew},
    {"EmptyLastInboxMakesEveryMessageNew",  true,  "1999/01/01 00:00:00", "",                    MessageNew},
    {"FirstCheckWithoutDateIsOld",          true,  "",                    "2003/07/01 10:52:37", MessageOld},
    {"LaterCheckTakesTheCheckTime",         false, "1999/01/01 00:00:00", "2003/07/01 10:52:37", MessageNew},
    {"LaterCheckBeforeLastInboxIsOld",      false, "2999/01/01 00:00:00", "2999/01/01 00:00:00", MessageOld},
};
// clang-format on

class NewRecordTest : public CheckRunTest, public testing::WithParamInterface<CNewRecordCase>
{
};

// The stamps are compared as text, so 10:52:36 against 10:52:37 is old and an equal stamp is new.
// An empty last-inbox stamp sorts before every date, and an empty date sorts before every real
// stamp. In the 2999 row the message's date equals the last-inbox stamp, yet the record is old,
// because its received stamp is the present time.
TEST_P(NewRecordTest, StateByReceivedAgainstLastInbox)
{
    const CNewRecordCase& c = GetParam();
    mailbox.messages = {{"uid-1", c.date}};
    std::strcpy(account.LastInbox, c.lastInbox);
    check.firstCheck = c.firstCheck;
    // The clock may move on during the reading, so the check time is held between a stamp taken
    // before it and one taken after it instead of being compared with a single value.
    const std::string before = LocalNow();

    EXPECT_EQ(Read(), c.state == MessageNew ? 1 : 0);

    const std::string after = LocalNow();
    const CMessageInfo* record = Find("uid-1");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state, c.state);
    EXPECT_EQ(check.foundNew, c.state == MessageNew);
    if (c.firstCheck)
        EXPECT_STREQ(record->received, c.date);
    else
    {
        EXPECT_STREQ(record->received, check.checkTime);
        EXPECT_LE(before, record->received);
        EXPECT_GE(after, record->received);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NewRecordTest, testing::ValuesIn(newRecordCases), CaseName());

// A check time that is already set is kept and given to the new record, in place of both the
// clock's time and the message's date. Accounts read in the same check thus share one stamp.
TEST_F(CheckRunTest, CheckTimeIsTakenOnceForTheWholeCheck)
{
    std::strcpy(check.checkTime, "2001/01/01 00:00:00");
    mailbox.messages = {{"uid-1", "2003/07/01 10:52:37"}};
    Read();
    EXPECT_STREQ(check.checkTime, "2001/01/01 00:00:00");
    EXPECT_STREQ(Find("uid-1")->received, "2001/01/01 00:00:00");
}

// The known message has the smallest stamp, 1990, but its record already exists and so does not
// count. Of the three created records the smallest stamp is in the middle, which rules out simply
// keeping the first or the last.
TEST_F(CheckRunTest, EarliestStampIsTheSmallestReceivedOfTheCreatedRecords)
{
    check.firstCheck = true;
    Add("Home", "known", MessageAnnounced, "1990/01/01 00:00:00");
    mailbox.messages = {{"known", "1990/01/01 00:00:00"},
                        {"late", "2003/07/02 08:00:00"},
                        {"early", "2003/07/01 09:00:00"},
                        {"later", "2003/07/03 07:00:00"}};
    Read();
    EXPECT_STREQ(check.earliestStamp, "2003/07/01 09:00:00");

    // Renaming the account stands for going on to the next one with the same check. The minimum
    // carries over, so 2003/06/30 replaces 2003/07/01.
    std::strcpy(account.Name, "Work");
    mailbox.messages = {{"earlier", "2003/06/30 23:00:00"}};
    Read();
    EXPECT_STREQ(check.earliestStamp, "2003/06/30 23:00:00");
}

struct CRevisitCase
{
    const char* name;
    bool quiet;
    std::int32_t stateBefore;
    const char* received;
    std::int32_t stateAfter;
    std::int32_t newInAccount;
};

// clang-format off
const CRevisitCase revisitCases[] = {
    {"NormalCheckAnnouncesNew",       false, MessageNew,       "2003/07/02 00:00:00", MessageAnnounced, 1},
    {"NormalCheckKeepsAnnounced",     false, MessageAnnounced, "2003/07/02 00:00:00", MessageAnnounced, 1},
    {"NormalCheckAnnouncesOldAfterLastInbox", false, MessageOld, "2003/07/02 00:00:00", MessageAnnounced, 1},
    {"QuietCheckGivesBackNew",        true,  MessageNew,       "2003/07/02 00:00:00", MessageNew,       1},
    {"QuietCheckGivesBackOld",        true,  MessageOld,       "2003/07/02 00:00:00", MessageOld,       0},
    {"BeforeLastInboxBecomesOld",     false, MessageAnnounced, "2003/06/30 00:00:00", MessageOld,       0},
    {"QuietBeforeLastInboxBecomesOld",true,  MessageNew,       "2003/06/30 00:00:00", MessageOld,       0},
    {"HiddenStaysHiddenUncounted",    false, MessageHidden,    "2003/07/02 00:00:00", MessageHidden,    0},
};
// clang-format on

class RevisitTest : public CheckRunTest, public testing::WithParamInterface<CRevisitCase>
{
};

// A record received before the last-inbox stamp becomes old and is not counted. Otherwise a normal
// check makes it announced and counts it, while a quiet check gives back the state it had. A
// hidden record is left alone. The message's date is after the last-inbox stamp in every row, so a
// record that turns old shows that its own received stamp decides.
TEST_P(RevisitTest, RecordMetAgain)
{
    const CRevisitCase& c = GetParam();
    std::strcpy(account.LastInbox, "2003/07/01 00:00:00");
    check.quiet = c.quiet;
    CMessageInfo* record = Add("Home", "uid-1", c.stateBefore, c.received);
    mailbox.messages = {{"uid-1", "2003/07/01 10:52:37"}};

    EXPECT_EQ(Read(), c.newInAccount);

    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(record->state, c.stateAfter);
    EXPECT_STREQ(record->received, c.received);
    // foundNew tells of records created by the reading. A record met again does not set it, even
    // when it is counted as new in the account.
    EXPECT_FALSE(check.foundNew);
}

INSTANTIATE_TEST_SUITE_P(Cases, RevisitTest, testing::ValuesIn(revisitCases), CaseName());

// A record of this account that the mailbox no longer lists ends up unseen, with its former state
// in previousState. A hidden one stays hidden though it is not listed either. Records are matched
// by account and uid together, so the "kept" of "Work" is not touched. The reading itself removes
// nothing: all four records remain.
TEST_F(CheckRunTest, RecordsNotMetStayUnseenAndOtherAccountsAreLeftAlone)
{
    CMessageInfo* gone = Add("Home", "gone", MessageAnnounced, "2003/07/02 00:00:00");
    CMessageInfo* hidden = Add("Home", "hidden", MessageHidden, "2003/07/02 00:00:00");
    CMessageInfo* sameUidElsewhere = Add("Work", "kept", MessageNew, "2003/07/02 00:00:00");
    CMessageInfo* kept = Add("Home", "kept", MessageOld, "2003/07/02 00:00:00");
    mailbox.messages = {{"kept", "2003/07/01 10:52:37"}};

    Read();

    EXPECT_EQ(gone->state, MessageUnseen);
    EXPECT_EQ(gone->previousState, MessageAnnounced);
    EXPECT_EQ(hidden->state, MessageHidden);
    EXPECT_EQ(sameUidElsewhere->state, MessageNew);
    EXPECT_EQ(kept->state, MessageAnnounced);
    EXPECT_EQ(messages.GetCount(), 4u);
}

// A message that is already read counts as if the mailbox did not list it. An existing record for
// it ends up unseen, ready for the next pass to prune, and no record is created for one without.
// Only "unread" adds to the count.
TEST_F(CheckRunTest, ReadMessagesArePassedOver)
{
    CMessageInfo* earlier = Add("Home", "read-now", MessageAnnounced, "2003/07/02 00:00:00");
    mailbox.messages = {{"read-now", "2003/07/01 10:52:37"},
                        {"read-new", "2003/07/01 10:52:37"},
                        {"unread", "2003/07/01 10:52:37"}};
    mailbox.read = {"read-now", "read-new"};

    EXPECT_EQ(Read(), 1);

    EXPECT_EQ(earlier->state, MessageUnseen);
    EXPECT_EQ(Find("read-new"), nullptr);
    EXPECT_NE(Find("unread"), nullptr);
}

struct CTextCase
{
    const char* name;
    bool needsText;
    int size;
    // The buffer size FetchText is asked with; -1 when it is not asked.
    int requestedSize;
};

// A server that lies about the size must not make the buffer size wrap.
const CTextCase textCases[] = {
    {"TextOfTheSizeAndItsTerminator", true, 20, 21}, {"EmptyMessageGetsOneByte", true, 0, 1},
    {"NotFetchedWhenNoRuleNeedsIt", false, 20, -1},  {"NegativeSizeGetsNoText", true, -5, -1},
    {"LargestSizeGetsNoText", true, INT32_MAX, -1},
};

class RecordTextTest : public CheckRunTest, public testing::WithParamInterface<CTextCase>
{
};

// The body has 6 characters. A claimed size of 20 asks for 21 bytes and gets it whole; a size of 0
// asks for 1 byte and gets an empty text, which is still a text and not null. For INT32_MAX the
// added byte would overflow, so nothing is requested, and the same goes for a negative size. The
// record is created in every row, with the size as claimed.
TEST_P(RecordTextTest, FetchesIntoSizePlusOneBytes)
{
    const CTextCase& c = GetParam();
    CFakeMessage message{"uid-1", "2003/07/01 10:52:37"};
    message.size = c.size;
    message.text = "body\r\n";
    mailbox.messages = {message};
    check.needsText = c.needsText;

    Read();

    const CMessageInfo* record = Find("uid-1");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->size, c.size);
    if (c.requestedSize < 0)
    {
        EXPECT_TRUE(mailbox.textRequests.empty());
        EXPECT_EQ(record->text, nullptr);
        return;
    }
    ASSERT_EQ(mailbox.textRequests.size(), 1u);
    EXPECT_EQ(mailbox.textRequests[0].uid, "uid-1");
    EXPECT_EQ(mailbox.textRequests[0].size, c.requestedSize);
    ASSERT_NE(record->text, nullptr);
    EXPECT_EQ(std::string(record->text),
              message.text.substr(0, static_cast<std::size_t>(c.requestedSize - 1)));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordTextTest, testing::ValuesIn(textCases), CaseName());

// The claimed size is a hundred million bytes, but the text needs only 7 with its terminator. The
// limit of 64 leaves room for the heap to round the block up.
TEST_F(CheckRunTest, TextBufferHoldsWhatWasReadNotTheClaimedSize)
{
    CFakeMessage message{"uid-1", "2003/07/01 10:52:37"};
    message.size = 100000000;
    message.text = "body\r\n";
    mailbox.messages = {message};
    check.needsText = true;

    Read();

    const CMessageInfo* record = Find("uid-1");
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->text, nullptr);
    EXPECT_STREQ(record->text, "body\r\n");
    EXPECT_LT(HeapBlockSize(record->text), 64u);
}

// The connection drops at the third header. By then "first" has been met again and "second"
// created, which makes the count 2. "third" must get its old state back: left unseen, it would be
// pruned by the next pass although the server may still hold it.
TEST_F(CheckRunTest, DroppedConnectionEndsTheReadingAndKeepsWhatWasRead)
{
    Add("Home", "first", MessageAnnounced, "2003/07/02 00:00:00");
    CMessageInfo* notMet = Add("Home", "third", MessageOld, "2003/07/02 00:00:00");
    mailbox.messages = {{"first", "2003/07/01 10:52:37"},
                        {"second", "2003/07/01 10:52:37"},
                        {"third", "2003/07/01 10:52:37"}};
    mailbox.throwAt = 2;

    EXPECT_EQ(Read(), 2);

    EXPECT_FALSE(completed);
    EXPECT_FALSE(check.success);
    EXPECT_EQ(Find("first")->state, MessageAnnounced);
    EXPECT_EQ(Find("second")->state, MessageNew);
    EXPECT_EQ(notMet->state, MessageOld) << "the reading did not reach it: it is not gone";
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{"Socket Read Error"});
    EXPECT_EQ(g_activityLog.errorFlag, 0) << "an info line, not an error";
}

// A reading that failed at its first message, then one that succeeds: the
// records are the same ones throughout, none is pruned and none comes back
// as new.
TEST_F(CheckRunTest, FailedReadingNeitherPrunesNorAnnouncesAgain)
{
    CMessageInfo* announced = Add("Home", "uid-1", MessageAnnounced, "2003/07/02 00:00:00");
    CMessageInfo* old = Add("Home", "uid-2", MessageOld, "2003/06/30 00:00:00");
    CMessageInfo* hidden = Add("Home", "uid-3", MessageHidden, "2003/07/02 00:00:00");
    std::strcpy(account.LastInbox, "2003/07/01 00:00:00");
    mailbox.messages = {{"uid-1", "2003/07/01 10:52:37"}, {"uid-2", "2003/06/30 10:52:37"}};
    // Dropping at the very first header means that no record is met at all, so every state has to
    // be restored before the pass runs.
    mailbox.throwAt = 0;

    Read();
    Notify();

    EXPECT_FALSE(completed);
    ASSERT_EQ(messages.GetCount(), 3u);
    EXPECT_EQ(announced->state, MessageAnnounced);
    EXPECT_EQ(old->state, MessageOld);
    EXPECT_EQ(hidden->state, MessageHidden);

    mailbox.throwAt = -1;
    // Only uid-1 counts: it was received after the last-inbox stamp, whereas uid-2 was received
    // before it and stays old. The hidden uid-3 is not in the mailbox, yet it survives this
    // complete reading as well.
    EXPECT_EQ(Read(), 1);
    Notify();

    EXPECT_TRUE(completed);
    EXPECT_FALSE(check.foundNew);
    ASSERT_EQ(messages.GetCount(), 3u);
    EXPECT_EQ(MessageAt(messages, 0), announced);
    EXPECT_EQ(announced->state, MessageAnnounced);
    EXPECT_EQ(old->state, MessageOld);
}

// The header arrived, but the text did not, and then no record is added. A record without its text
// would make the message look known to a later reading.
TEST_F(CheckRunTest, FailedTextFetchEndsTheReadingWithoutTheRecord)
{
    mailbox.messages = {{"first", "2003/07/01 10:52:37"}};
    check.needsText = true;
    mailbox.throwInText = true;

    Read();

    EXPECT_FALSE(completed);
    EXPECT_FALSE(check.success);
    EXPECT_EQ(messages.GetCount(), 0u);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{"Socket Read Error: text"});
}

TEST_F(CheckRunTest, ProtocolExceptionEndsTheReadingToo)
{
    class CRefusingMailbox : public CFakeMailbox
    {
        int FetchNextHeader(int*, char*, char*, char*, char*, int*) override
        {
            throw CMessageException(GeneralPop3Error, "refused");
        }
    } refusing;
    // Starts as true, so that the false below has to come from ReadMailbox itself.
    bool done = true;
    ReadMailbox(refusing, account, messages, check, done);
    EXPECT_FALSE(done);
    EXPECT_FALSE(check.success);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{"refused"});
}

// The new and the announced record of "Home" make 2; the old one and the one of "Work" are left
// out. The second call, in a quiet check, adds no line.
TEST_F(CheckRunTest, AccountNewCountIsLoggedInNormalChecksOnly)
{
    Add("Home", "a", MessageNew, "");
    Add("Home", "b", MessageAnnounced, "");
    Add("Home", "c", MessageOld, "");
    Add("Work", "d", MessageNew, "");
    LogAccountNewCount(messages, account, check);
    check.quiet = true;
    LogAccountNewCount(messages, account, check);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{"New mail count now 2."});
}

// Only the unseen record goes, and the others keep their order. The same pass turns the new record
// into an announced one.
TEST_F(CheckRunTest, UnseenRecordsArePruned)
{
    Add("Home", "gone", MessageUnseen, "");
    Add("Home", "new", MessageNew, "");
    Add("Home", "old", MessageOld, "");
    Add("Home", "hidden", MessageHidden, "");
    Add("Work", "announced", MessageAnnounced, "");

    Notify();

    std::vector<std::string> uids;
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
        uids.push_back(MessageAt(messages, i)->uid);
    EXPECT_EQ(uids, (std::vector<std::string>{"new", "old", "hidden", "announced"}));
    EXPECT_EQ(MessageAt(messages, 0)->state, MessageAnnounced);
}

} // namespace
