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

struct CRecordState
{
    std::string uid;
    std::int32_t state;

    bool operator==(const CRecordState& other) const { return uid == other.uid && state == other.state; }
};

std::ostream& operator<<(std::ostream& out, const CRecordState& record)
{
    return out << record.uid << ":" << record.state;
}

// A scripted POP3 server that holds the dialogue from its greeting on.
struct CPop3Server
{
    explicit CPop3Server(const std::vector<std::string>& lines, Ending ending = Ending::Record)
        : dialogue(lines), server(dialogue.serverChunks, ending)
    {
    }

    CDialogue dialogue;
    CScriptedServer server;
};

class CheckAccountsTest : public LoopbackTest
{
  protected:
    CheckAccountsTest() : LoopbackTest(LogNormal) {}

    void TearDown() override
    {
        accounts.RemoveAll();
        ownAccounts.clear();
        LoopbackTest::TearDown();
    }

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
        return CheckAccounts(&accounts, &messages, &firstCheck, nullptr, quiet);
    }

    std::vector<CRecordState> Records() const
    {
        std::vector<CRecordState> records;
        for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
            records.push_back({MessageAt(messages, i)->uid, MessageAt(messages, i)->state});
        return records;
    }

    std::vector<std::unique_ptr<CPop3Account>> ownAccounts;
    CItemList accounts;
    CMessageList messages;
    BOOL firstCheck = TRUE;
};

TEST_F(CheckAccountsTest, MissingListDoesNothing)
{
    EXPECT_EQ(CheckAccounts(nullptr, &messages, &firstCheck, nullptr, FALSE), FALSE);
    EXPECT_EQ(CheckAccounts(&accounts, nullptr, &firstCheck, nullptr, FALSE), FALSE);
    EXPECT_EQ(firstCheck, TRUE);
    EXPECT_EQ(LogLinesNewestFirst(), Lines{});
}

TEST_F(CheckAccountsTest, NormalCheckLogsEachStepAndClearsTheFlags)
{
    CPop3Server pop3(Joined({kLogin, kTwoMessages, kQuit}));
    CPop3Account* home = AddAccount("Home", pop3);
    accounts.AddHead(nullptr);
    g_activityLog.errorFlag = 1;

    EXPECT_EQ(Check(), TRUE);

    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"Check completed. Total New mail count now 2.",
                                            "New mail count now 2.", "Checking for mail on Home"}));
    EXPECT_EQ(g_activityLog.errorFlag, 0);
    EXPECT_EQ(firstCheck, FALSE);
    EXPECT_EQ(Records(), (std::vector<CRecordState>{{"uid-1", MessageNew}, {"uid-2", MessageNew}}));
    EXPECT_EQ(home->session, nullptr);
    EXPECT_EQ(pop3.server.Received(), pop3.dialogue.clientText);
}

struct CRevisitCase
{
    const char* name;
    BOOL quiet;
    Lines log;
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
    AddRecord("Home", "uid-3", MessageAnnounced);
    AddRecord("Work", "uid-3", MessageAnnounced);
    firstCheck = FALSE;
    g_activityLog.errorFlag = 1;

    EXPECT_EQ(Check(GetParam().quiet), TRUE);

    const Lines log = LogLinesNewestFirst();
    EXPECT_EQ(log, GetParam().log);
    EXPECT_EQ(g_activityLog.errorFlag, 0);
    std::vector<CRecordState> expected = GetParam().records;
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
    AddAccount("Broken", refusing, "wrong");
    AddAccount("Home", pop3);

    EXPECT_EQ(Check(), FALSE);

    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"New mail count now 2.", "Checking for mail on Home",
                                            "POP3 Login Error", "Checking for mail on Broken"}));
    EXPECT_EQ(g_activityLog.errorFlag, 1) << "a failed check leaves the error image";
    EXPECT_EQ(firstCheck, FALSE);
    EXPECT_EQ(Records().size(), 2u);
}

// The server drops the connection in the middle of the second message's
// header: the first message is met again, the second and third are not.
TEST_F(CheckAccountsTest, DroppedConnectionLogsItsTextPrunesWhatWasNotReadAndLogsInAgainNextTime)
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
    home->StayLoggedOn = 1;
    AddRecord("Home", "uid-1", MessageAnnounced);
    AddRecord("Home", "uid-2", MessageAnnounced);
    AddRecord("Home", "uid-3", MessageAnnounced);
    firstCheck = FALSE;

    EXPECT_EQ(Check(), FALSE);

    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"Socket Read Error", "Checking for mail on Home"}));
    EXPECT_EQ(Records(), (std::vector<CRecordState>{{"uid-1", MessageAnnounced}}));
    EXPECT_EQ(home->session, nullptr) << "a session the server dropped is not kept";
    dropping.server.Received();

    CPop3Server pop3(Joined({kLogin, kTwoMessages, kQuit}));
    home->Port = pop3.server.Port();
    g_activityLog.Clear();
    EXPECT_EQ(Check(), TRUE);
    EXPECT_EQ(LogLinesNewestFirst().front(), "Check completed. Total New mail count now 2.");
    EXPECT_EQ(Records(), (std::vector<CRecordState>{{"uid-1", MessageAnnounced}, {"uid-2", MessageNew}}));
    home->Disconnect();
    EXPECT_EQ(pop3.server.Received(), pop3.dialogue.clientText);
}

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
    EXPECT_EQ(home->OpenMailboxForCommand(nullptr, 0), static_cast<CMailbox*>(home->session));

    CPop3Server later(Joined({kLogin, kTwoMessages, kQuit}));
    home->Port = later.server.Port();
    EXPECT_EQ(Check(), TRUE);

    EXPECT_EQ(earlier.server.Received(), earlier.dialogue.clientText);
    EXPECT_EQ(Records(), (std::vector<CRecordState>{{"uid-1", MessageAnnounced}, {"uid-2", MessageNew}}));
    EXPECT_EQ(LogLinesNewestFirst().front(), "Check completed. Total New mail count now 2.");
    home->Disconnect();
    EXPECT_EQ(later.server.Received(), later.dialogue.clientText);
}

} // namespace
