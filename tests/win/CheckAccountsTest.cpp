// Whole checks in process: POP3 accounts on scripted servers, the message
// list, the log lines and the result.
#include "check/CheckRun.h"

#include "accounts/MailAccount.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "check/MessageList.h"
#include "protocols/Pop3Session.h"
#include "settings/GlobalSettings.h"
#include "tests/core/Dialogue.h"
#include "tests/core/Pop3Dialogue.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Ending = CScriptedServer::Ending;

// uid-1 and uid-2, both dated 2003/07/01 in universal time.
// clang-format off
const std::vector<std::string> kTwoMessages = {
    "C: STAT",      "S: +OK 2 40",
    "C: UIDL 1",    "S: +OK 1 uid-1",
    "C: TOP 1 0",   "S: +OK 20", "S: Subject: one", "S: Date: Tue, 1 Jul 2003 10:52:37 +0000", "S: ", "S: .",
    "C: UIDL 2",    "S: +OK 2 uid-2",
    "C: TOP 2 0",   "S: +OK 20", "S: Subject: two", "S: Date: Tue, 1 Jul 2003 11:52:37 +0000", "S: ", "S: .",
};
// clang-format on

using Lines = std::vector<std::string>;

// Builds one flood block: OkForEver repeats the 5 bytes of "+OK\r\n" 4096 times, 20480 bytes in
// all. At 4096 lines a block the limit of 1000000 lines is passed in block 245, after about 5
// million bytes, so the line limit strikes long before the byte limit. A count of zero or less
// gives an empty string.
std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// A copy of a record's uid and state, so that whole lists compare by value. The account is left
// out: the uid-3 of Home and that of Work look alike here.
struct CRecordState
{
    std::string uid;
    std::int32_t state;

    bool operator==(const CRecordState& other) const { return uid == other.uid && state == other.state; }
};

// Lets a failed EXPECT_EQ print records readably, the state as its number. It has to stay in the
// namespace of CRecordState for the test library to find it.
std::ostream& operator<<(std::ostream& out, const CRecordState& record)
{
    return out << record.uid << ":" << record.state;
}

// What the check told its caller, one line per call.
class CRecordingObserver : public CCheckObserver
{
  public:
    void AccountChecking(const char* account) override
    {
        events.push_back(std::string("checking ") + account);
    }
    void AccountChecked(const char* account) override { events.push_back(std::string("checked ") + account); }
    // Drops what the check did not meet, as the pass does, and leaves every
    // other record in the state the check gave it.
    void AnnounceNewMail(CMessageList& messages, const CCheckProgress& check) override
    {
        // Both outcomes are recorded, since the call also comes when nothing new was found.
        events.push_back(check.foundNew ? "announce new mail" : "announce no new mail");
        // The loop only marks records. Removing them waits until it is over, because a removal
        // inside it would shift the indexes and skip the next record.
        for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
        {
            CMessageInfo* message = MessageAt(messages, i);
            if (message->state == MessageUnseen)
                message->state = MessageGone;
        }
        RemoveGone(messages);
    }
    void CheckEnded(const CMessageList& messages) override
    {
        // The count is taken after AnnounceNewMail has pruned the list, so it is the number of
        // records that survive the check.
        events.push_back("ended with " + std::to_string(messages.GetCount()) + " records");
    }

    Lines events;
};

// A scripted POP3 server that holds the dialogue from its greeting on.
struct CPop3Server
{
    explicit CPop3Server(const std::vector<std::string>& lines, Ending ending = Ending::Record)
        : dialogue(lines), server(dialogue.serverChunks, ending)
    {
    }

    // Must stay above the server: members are initialised in the order of their declaration, and
    // the server is built from this dialogue's chunks.
    CDialogue dialogue;
    CScriptedServer server;
};

// Runs CheckAccounts over accounts, records and a first-check flag of its own. A test adds
// accounts and earlier records, calls Check, then compares the log, the records, the observer's
// events and what each server received.
class CheckAccountsTest : public LoopbackTest
{
  protected:
    CheckAccountsTest() : LoopbackTest(LogNormal) {}

    void TearDown() override
    {
        // The list holds plain pointers, so it is emptied before the accounts themselves are
        // deleted.
        accounts.RemoveAll();
        ownAccounts.clear();
        LoopbackTest::TearDown();
    }

    // Takes from the server only its port, so a test can point the account at another server later
    // by setting Port. The login has to match the script: Profile goes out with USER and the
    // password with PASS.
    CPop3Account* AddAccount(const char* name, const CPop3Server& pop3, const char* password = "secret")
    {
        ownAccounts.push_back(std::make_unique<CPop3Account>());
        CPop3Account* account = ownAccounts.back().get();
        std::strcpy(account->Name, name);
        std::strcpy(account->MailServer, "127.0.0.1");
        std::strcpy(account->Profile, "alice");
        std::strcpy(account->MailPassword, password);
        account->Port = pop3.server.Port();
        accounts.AddTail(account);
        return account;
    }

    // Puts a record into the list as an earlier check would have left it. The uid decides whether
    // the check meets it again on the server, and the account whether the check may prune it.
    void AddRecord(const char* account, const char* uid, std::int32_t state)
    {
        auto* message = new CMessageInfo;
        message->SetAccount(account);
        message->SetUid(uid);
        message->state = state;
        message->previousState = MessageOld;
        message->SetReceived("2003/07/01 10:00:00");
        AddMessage(messages, message);
    }

    BOOL Check(BOOL quiet = FALSE)
    {
        // The events start afresh with each check, but the log does not: a test that checks twice
        // clears it or looks at the newest line only.
        observer.events.clear();
        return CheckAccounts(&accounts, &messages, &firstCheck, nullptr, quiet, FALSE, observer);
    }

    std::vector<CRecordState> Records() const
    {
        std::vector<CRecordState> records;
        for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
            records.push_back({MessageAt(messages, i)->uid, MessageAt(messages, i)->state});
        return records;
    }

    // The addresses serve as identities. Equal lists before and after a check show that the
    // records themselves were kept, not deleted and created again with the same uid and state.
    std::vector<const CMessageInfo*> RecordAddresses() const
    {
        std::vector<const CMessageInfo*> addresses;
        for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
            addresses.push_back(MessageAt(messages, i));
        return addresses;
    }

    // Owns the accounts; the list below only refers to them.
    std::vector<std::unique_ptr<CPop3Account>> ownAccounts;
    CItemList accounts;
    CMessageList messages;
    // TRUE as before any check. CheckAccounts gets its address and clears it, so the value carries
    // over from one Check to the next.
    BOOL firstCheck = TRUE;
    CRecordingObserver observer;
};

TEST_F(CheckAccountsTest, MissingListDoesNothing)
{
    // Either list missing ends the call before it has any effect: the flag stays set, nothing is
    // logged and the observer does not even hear of an end.
    EXPECT_EQ(CheckAccounts(nullptr, &messages, &firstCheck, nullptr, FALSE, FALSE, observer), FALSE);
    EXPECT_EQ(CheckAccounts(&accounts, nullptr, &firstCheck, nullptr, FALSE, FALSE, observer), FALSE);
    EXPECT_EQ(firstCheck, TRUE);
    EXPECT_EQ(LogLinesNewestFirst(), Lines{});
    EXPECT_EQ(observer.events, Lines{});
}

TEST_F(CheckAccountsTest, NormalCheckLogsEachStepAndClearsTheFlags)
{
    CPop3Server pop3(Joined({kLogin, kTwoMessages, kQuit}));
    CPop3Account* home = AddAccount("Home", pop3);
    // An empty item ahead of the account: the check has to step over it, and the events below name
    // only Home.
    accounts.AddHead(nullptr);
    // Set beforehand, so that the zero below proves that a successful check clears it.
    g_activityLog.errorFlag = 1;

    EXPECT_EQ(Check(), TRUE);

    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"Check completed. Total New mail count now 2.",
                                            "New mail count now 2.", "Checking for mail on Home"}));
    EXPECT_EQ(g_activityLog.errorFlag, 0);
    EXPECT_EQ(firstCheck, FALSE);
    EXPECT_EQ(Records(), (std::vector<CRecordState>{{"uid-1", MessageNew}, {"uid-2", MessageNew}}));
    // StayLoggedOn is not set, so the check ends the session itself; the QUIT at the end of the
    // received text shows it.
    EXPECT_EQ(home->session, nullptr);
    EXPECT_EQ(pop3.server.Received(), pop3.dialogue.clientText);
    EXPECT_EQ(observer.events,
              (Lines{"checking Home", "checked Home", "announce new mail", "ended with 2 records"}));
}

struct CRevisitCase
{
    const char* name;
    BOOL quiet;
    Lines log;
    // Only Home's records; the test adds the one of Work, which is the same in each case.
    std::vector<CRecordState> records;
};

// uid-1 was new before the check, uid-2 is new on the server, Home's uid-3 is
// no longer there; Work's uid-3 counts in the total.
const CRevisitCase revisitCases[] = {
    {"NormalCheckAnnouncesWhatItMeetsAgain",
     FALSE,
     {"Check completed. Total New mail count now 3.", "New mail count now 2.", "Checking for mail on Home"},
     {{"uid-1", MessageAnnounced}, {"uid-2", MessageNew}}},
    {"QuietCheckLogsOnlyNewMailAndKeepsStates",
     TRUE,
     {"Local MAPI check found new mail"},
     {{"uid-1", MessageNew}, {"uid-2", MessageNew}}},
};

class RevisitCheckTest : public CheckAccountsTest, public testing::WithParamInterface<CRevisitCase>
{
};

TEST_P(RevisitCheckTest, PrunesWhatItDidNotMeet)
{
    CPop3Server pop3(Joined({kLogin, kTwoMessages, kQuit}));
    AddAccount("Home", pop3);
    AddRecord("Home", "uid-1", MessageNew);
    // The same uid under two accounts: only Home's may go, since Work is not checked and its
    // mailbox says nothing about it.
    AddRecord("Home", "uid-3", MessageAnnounced);
    AddRecord("Work", "uid-3", MessageAnnounced);
    firstCheck = FALSE;
    g_activityLog.errorFlag = 1;

    EXPECT_EQ(Check(GetParam().quiet), TRUE);

    const Lines log = LogLinesNewestFirst();
    EXPECT_EQ(log, GetParam().log);
    EXPECT_EQ(g_activityLog.errorFlag, 0);
    std::vector<CRecordState> expected = GetParam().records;
    // Work's record stands between the two: {uid-1, uid-2} becomes {uid-1, uid-3, uid-2}. Home's
    // count is 2, and with Work's announced record the total is 3.
    expected.insert(expected.begin() + 1, {"uid-3", MessageAnnounced}); // Work's
    EXPECT_EQ(Records(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RevisitCheckTest, testing::ValuesIn(revisitCases), CaseName());

TEST_F(CheckAccountsTest, FailedLoginLeavesTheOtherAccountsChecked)
{
    // clang-format off
    CPop3Server refusing({
        "S: +OK POP3 server ready",
        "C: USER alice",    "S: +OK",
        "C: PASS wrong",    "S: -ERR invalid password",
        "C: QUIT",          "S: +OK bye"});
    // clang-format on
    CPop3Server pop3(Joined({kLogin, kTwoMessages, kQuit}));
    // The failing account comes first, so that Home's lines show the check going on after it.
    AddAccount("Broken", refusing, "wrong");
    AddAccount("Home", pop3);

    EXPECT_EQ(Check(), FALSE);

    // One failed account is enough to make the result FALSE and to keep the "Check completed" line
    // out of the log, though Home was read in full.
    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"New mail count now 2.", "Checking for mail on Home",
                                            "POP3 Login Error: the server refused the password: \"-ERR "
                                            "invalid password\". Account: Broken.",
                                            "Checking for mail on Broken"}));
    EXPECT_EQ(g_activityLog.errorFlag, 1) << "a failed check leaves the error image";
    EXPECT_EQ(firstCheck, FALSE);
    EXPECT_EQ(Records().size(), 2u);
    // A refused login still reports the account as checked, unlike a connection lost while
    // reading, after which that event is missing.
    EXPECT_EQ(observer.events, (Lines{"checking Broken", "checked Broken", "checking Home", "checked Home",
                                      "announce new mail", "ended with 2 records"}));
}

// The server drops the connection in the middle of the second message's
// header. The reading fails: the records keep their states, and the next
// check, which reads the whole mailbox, announces nothing again.
TEST_F(CheckAccountsTest, DroppedConnectionKeepsTheRecordsAndLogsInAgainNextTime)
{
    // clang-format off
    CPop3Server dropping(Joined({kLogin, {
        "C: STAT",      "S: +OK 3 60",
        "C: UIDL 1",    "S: +OK 1 uid-1",
        "C: TOP 1 0",   "S: +OK 20", "S: Subject: one", "S: ", "S: .",
        "C: UIDL 2",    "S: +OK 2 uid-2",
        "C: TOP 2 0",   "S: +OK 20", "S: Subject: tw"}}),
        Ending::Hangup);
    // clang-format on
    CPop3Account* home = AddAccount("Home", dropping);
    // Asks for the session to be kept, so that its absence after the check is due to the dropped
    // connection and not to the normal end of a check.
    home->StayLoggedOn = 1;
    AddRecord("Home", "uid-1", MessageAnnounced);
    AddRecord("Home", "uid-2", MessageAnnounced);
    AddRecord("Home", "uid-3", MessageAnnounced);
    firstCheck = FALSE;

    EXPECT_EQ(Check(), FALSE);

    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"Socket Read Error", "Checking for mail on Home"}));
    // The check had met uid-1, was reading uid-2 and never reached uid-3. All three come out
    // alike, so a partial reading neither changes nor prunes anything.
    EXPECT_EQ(Records(),
              (std::vector<CRecordState>{
                  {"uid-1", MessageAnnounced}, {"uid-2", MessageAnnounced}, {"uid-3", MessageAnnounced}}));
    EXPECT_EQ(home->session, nullptr) << "a session the server dropped is not kept";
    EXPECT_EQ(dropping.server.Received(), dropping.dialogue.clientText)
        << "no QUIT to a server that has gone";
    EXPECT_EQ(observer.events, (Lines{"checking Home", "announce no new mail", "ended with 3 records"}));

    CPop3Server pop3(Joined({kLogin, kTwoMessages, kQuit}));
    home->Port = pop3.server.Port();
    g_activityLog.Clear();
    EXPECT_EQ(Check(), TRUE);
    EXPECT_EQ(LogLinesNewestFirst().front(), "Check completed. Total New mail count now 2.");
    // A full reading may prune: uid-3 is not among the server's two messages and goes. The other
    // two stay announced and still count in the total of 2.
    EXPECT_EQ(Records(),
              (std::vector<CRecordState>{{"uid-1", MessageAnnounced}, {"uid-2", MessageAnnounced}}));
    // The session is kept after a successful check, so the QUIT that the script ends with is sent
    // only now. Comparing the received text before this would fail.
    home->Disconnect();
    EXPECT_EQ(pop3.server.Received(), pop3.dialogue.clientText);
}

struct CFailedReadingCase
{
    const char* name;
    std::vector<std::string> exchange; // after login
    // Record keeps the connection up after the script, Hangup drops it, so the same reading can
    // fail by silence, by loss or by nonsense.
    Ending ending;
    const char* logLine;
};

// clang-format off
const CFailedReadingCase failedReadingCases[] = {
    {"UidlReplyAfterTheTimeOut",
     {"C: STAT",        "S: +OK 2 40",
      "C: UIDL 1",      "T: the answer comes too late", "S: +OK 1 uid-1"},
     Ending::Record, "Socket Read Error: no answer from the server within 1 second."},
    {"DropRightAfterLogin",
     {"C: STAT"},
     Ending::Hangup, "Socket Read Error"},
    {"JunkForStat",
     {"C: STAT",        "S: " + std::string(1024 * 1024, '#')},
     Ending::Record, "General POP3 Error: the server's reply to STAT could not be understood."},
};
// clang-format on

class FailedReadingTest : public CheckAccountsTest, public testing::WithParamInterface<CFailedReadingCase>
{
};

// Between two checks of a mailbox that holds the same two messages, one
// whose reading fails: it neither prunes the records nor makes them new again.
TEST_P(FailedReadingTest, LeavesTheRecordsAsTheyWere)
{
    // Keeps the late answer's case short and gives the "1 second" in its log line.
    g_settings.SocketTimeoutSecs = 1;
    CPop3Server first(Joined({kLogin, kTwoMessages, kQuit}));
    CPop3Account* home = AddAccount("Home", first);
    ASSERT_EQ(Check(), TRUE);
    // Taken after the first check has created the records, to compare with both later checks.
    const std::vector<const CMessageInfo*> records = RecordAddresses();
    ASSERT_EQ(Records(), (std::vector<CRecordState>{{"uid-1", MessageNew}, {"uid-2", MessageNew}}));

    CPop3Server failing(Joined({kLogin, GetParam().exchange}), GetParam().ending);
    home->Port = failing.server.Port();
    g_activityLog.Clear();
    EXPECT_EQ(Check(), FALSE);

    EXPECT_EQ(LogLinesNewestFirst(), (Lines{GetParam().logLine, "Checking for mail on Home"}));
    EXPECT_EQ(RecordAddresses(), records);
    EXPECT_EQ(Records(), (std::vector<CRecordState>{{"uid-1", MessageNew}, {"uid-2", MessageNew}}));
    EXPECT_EQ(home->session, nullptr);
    // The scripted exchanges hold no QUIT, so a client that sent one would make the texts differ.
    EXPECT_EQ(failing.server.Received(), failing.dialogue.clientText) << "no QUIT on a broken session";

    CPop3Server third(Joined({kLogin, kTwoMessages, kQuit}));
    home->Port = third.server.Port();
    EXPECT_EQ(Check(), TRUE);
    EXPECT_EQ(RecordAddresses(), records);
    // Only this second successful reading turns the new messages into announced ones. Had the
    // failed check counted as a reading, they would have been announced already before it.
    EXPECT_EQ(Records(),
              (std::vector<CRecordState>{{"uid-1", MessageAnnounced}, {"uid-2", MessageAnnounced}}));
    EXPECT_EQ(third.server.Received(), third.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedReadingTest, testing::ValuesIn(failedReadingCases), CaseName());

struct CHostileCase
{
    const char* name;
    std::vector<std::string> exchange; // after login, before the flood
    // Sent over and over once the exchange is through. A block of 65536 bytes reaches the limit of
    // 67108864 bytes after 1024 rounds.
    std::string flood;
    // The pause between two sends. At 500 ms each byte arrives within the time-out of one second,
    // so no single wait fails and only the deadline for the whole account can end the check.
    int floodPauseMs;
    const char* logLine;
};

// clang-format off
const CHostileCase hostileCases[] = {
    {"HeaderLineWithoutEnd",
     {"C: STAT", "S: +OK 1 20", "C: UIDL 1", "S: +OK 1 uid-1", "C: TOP 1 0", "S: +OK 20", "S: Subject: "},
     std::string(65536, 'x'), 0,
     "Socket Read Error: the server's reply went on beyond 67108864 bytes."},
    {"OkForEver",
     {"C: STAT", "S: +OK 1 20", "C: UIDL 1", "S: +OK 1 uid-1", "C: TOP 1 0", "S: +OK 20"},
     Repeated("+OK\r\n", 4096), 0,
     "Socket Read Error: the server's reply went on beyond 1000000 lines."},
    {"AByteASecond",
     {"C: STAT"},
     "+", 500,
     "Socket Read Error. The server kept the check of the account beyond 10 seconds."},
};
// clang-format on

class HostileServerTest : public CheckAccountsTest, public testing::WithParamInterface<CHostileCase>
{
};

// Whatever the server sends, its account fails within the deadline of ten
// time-outs, and the next account is checked.
TEST_P(HostileServerTest, FailsItsAccountAndTheNextIsChecked)
{
    // Ten time-outs of one second make the deadline of 10 seconds that the last case's log line
    // names.
    g_settings.SocketTimeoutSecs = 1;
    const CDialogue hostileDialogue(Joined({kLogin, GetParam().exchange}));
    CScriptedServer hostile(hostileDialogue.serverChunks, GetParam().flood,
                            std::chrono::milliseconds(GetParam().floodPauseMs));
    CPop3Server pop3(Joined({kLogin, kTwoMessages, kQuit}));
    // AddAccount wants a CPop3Server, which has no flood, so the account first gets the port of
    // the good server and is then turned to the hostile one.
    CPop3Account* broken = AddAccount("Broken", pop3);
    broken->Port = hostile.Port();
    AddAccount("Home", pop3);

    EXPECT_EQ(Check(), FALSE);

    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"New mail count now 2.", "Checking for mail on Home",
                                            GetParam().logLine, "Checking for mail on Broken"}));
    EXPECT_EQ(broken->session, nullptr);
    // Both are Home's. The uid-1 that the hostile server named before its flood leaves no record.
    EXPECT_EQ(Records().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileServerTest, testing::ValuesIn(hostileCases), CaseName());

// The held session serves the commands between two checks; the next check
// ends it and logs in again, and so sees what arrived meanwhile.
TEST_F(CheckAccountsTest, StayLoggedOnKeepsTheSessionUntilTheNextCheck)
{
    // clang-format off
    const std::vector<std::string> oneMessage = {
        "C: STAT",      "S: +OK 1 20",
        "C: UIDL 1",    "S: +OK 1 uid-1",
        "C: TOP 1 0",   "S: +OK 20", "S: Subject: one", "S: ", "S: .",
    };
    // clang-format on
    CPop3Server earlier(Joined({kLogin, oneMessage, kQuit}));
    CPop3Account* home = AddAccount("Home", earlier);
    home->StayLoggedOn = 1;
    EXPECT_EQ(Check(), TRUE);
    ASSERT_NE(home->session, nullptr);
    // A command gets the very session that the check kept, without a new login. The cast compares
    // both as pointers to the mailbox base.
    EXPECT_EQ(home->OpenMailboxForCommand(nullptr, 0), static_cast<CMailbox*>(home->session));

    CPop3Server later(Joined({kLogin, kTwoMessages, kQuit}));
    // The held session is still connected to the earlier server; the new port takes effect only
    // with the next login, which shows that the check does log in again.
    home->Port = later.server.Port();
    EXPECT_EQ(Check(), TRUE);

    // The earlier script ends with QUIT, which the second check sent when it gave up the held
    // session.
    EXPECT_EQ(earlier.server.Received(), earlier.dialogue.clientText);
    // uid-1 was new after the first check and is met again, so it becomes announced; uid-2 arrived
    // in between and is new.
    EXPECT_EQ(Records(), (std::vector<CRecordState>{{"uid-1", MessageAnnounced}, {"uid-2", MessageNew}}));
    EXPECT_EQ(LogLinesNewestFirst().front(), "Check completed. Total New mail count now 2.");
    // The second check has kept its session too, so its QUIT has to be brought about before the
    // texts are compared.
    home->Disconnect();
    EXPECT_EQ(later.server.Received(), later.dialogue.clientText);
}

} // namespace
