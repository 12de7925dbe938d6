// A POP3 account's mailbox session: logging in, holding the session and
// dropping it, against scripted servers on loopback.
#include "accounts/Pop3Account.h"
#include "accounts/MailAccount.h"

#include "base/ActivityLog.h"
#include "protocols/MailSocket.h"
#include "protocols/Pop3Session.h"
#include "settings/GlobalSettings.h"
#include "tests/core/Dialogue.h"
#include "tests/core/Pop3Dialogue.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Ending = CScriptedServer::Ending;

// The account starts and stops the sockets library itself.
class Pop3AccountTest : public testing::Test
{
  protected:
    // Points the account at loopback with the user and password that kLogin in Pop3Dialogue.h
    // spells out; the two must change together, or the recorded client text no longer matches. The
    // port is left to each test.
    void SetUp() override
    {
        ASSERT_EQ(account.Initialise(), 1);
        std::strcpy(account.MailServer, "127.0.0.1");
        std::strcpy(account.Profile, "alice");
        std::strcpy(account.MailPassword, "secret");
    }

    // Gives back the use of the sockets library that SetUp took. The scripted servers are locals
    // of the test bodies, so they are already gone here. A test that calls Shutdown without an
    // Initialise of its own has to call Initialise again before it ends.
    void TearDown() override { account.Shutdown(); }

    // Takes effect at the next connection: a session that is already held stays with the server it
    // logged in to.
    void UseServer(const CScriptedServer& server) { account.Port = server.Port(); }

    // Declared before the account, so it is constructed first and destroyed last: the account's
    // destructor, which can still log out, runs while these settings exist.
    CTestSettings settings{LogNormal};
    CPop3Account account;
};

TEST_F(Pop3AccountTest, CommandsReuseTheHeldSession)
{
    // The script holds one login and one QUIT, so a second login by the second command would show
    // up as a difference in the received text.
    const CDialogue dialogue(Joined({kLogin, kQuit}));
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    UseServer(server);

    CMailbox* opened = account.OpenMailboxForCommand(nullptr, 0);
    ASSERT_NE(opened, nullptr);
    // The mailbox handed out is the account's own session seen through its base class, not a
    // separate object; the account keeps it until it disconnects.
    EXPECT_EQ(opened, static_cast<CMailbox*>(account.session));
    EXPECT_EQ(account.OpenMailboxForCommand(nullptr, 1), opened);

    account.Disconnect();
    EXPECT_EQ(account.session, nullptr);
    // Compared only after Disconnect, since the expected client text ends with the QUIT that
    // Disconnect sends.
    EXPECT_EQ(server.Received(), dialogue.clientText);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{});
}

// The account's security reaches its session: with STLS required and not
// offered, the login fails with a clear line, in the clear only CAPA went out.
TEST_F(Pop3AccountTest, RequiredStlsThatIsNotOfferedFailsTheAccount)
{
    // clang-format off
    const CDialogue dialogue({"S: +OK POP3 server ready",
                              "C: CAPA", "S: +OK", "S: USER", "S: ."});
    // clang-format on
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    UseServer(server);
    account.MailServerSecurity = TlsStartTls;

    EXPECT_EQ(account.OpenMailbox(nullptr, 0), nullptr);
    // Not even a QUIT follows: the session is given up right after the capability list, before the
    // user name or password could be sent unencrypted.
    EXPECT_EQ(server.Received(), "CAPA\r\n");
    EXPECT_EQ(LogLinesNewestFirst(),
              std::vector<std::string>{
                  "POP3 Login Error: server 127.0.0.1 does not offer STLS; the account requires TLS."});
}

// A held session that an exchange broke is dropped, without a word to its
// server, and the next command logs in afresh.
TEST_F(Pop3AccountTest, BrokenSessionIsNotHandedOutAgain)
{
    // clang-format off
    const CDialogue dropping(Joined({kLogin, {
        "C: UIDL",      "S: +OK", "S: 1 uid-1"}}));
    // clang-format on
    CScriptedServer earlier(dropping.serverChunks, Ending::Hangup);
    // Not needed to get the session from OpenMailboxForCommand; it puts the account in the mode
    // where sessions are kept, which is where a broken one could be handed out again.
    account.StayLoggedOn = 1;
    UseServer(earlier);
    CMailbox* broken = account.OpenMailboxForCommand(nullptr, 0);
    ASSERT_NE(broken, nullptr);
    // Deleting by UID first asks for the UIDL listing to find the message number. The server hangs
    // up before the final dot, so the listing is incomplete and the call throws although uid-1 was
    // already listed; no DELE goes out.
    EXPECT_THROW(broken->DeleteMessage("uid-1"), CSocketException);
    // The exception leaves the session in place, only marked as broken. It is the next open that
    // has to look at the mark.
    ASSERT_TRUE(account.session->IsBroken());
    EXPECT_EQ(earlier.Received(), dropping.clientText);

    const CDialogue dialogue(Joined({kLogin, kQuit}));
    CScriptedServer later(dialogue.serverChunks, Ending::Record);
    UseServer(later);
    // Gets a new session from the second server: its script expects a whole login, so a reused
    // session would leave that login out of the received text.
    CMailbox* opened = account.OpenMailboxForCommand(nullptr, 0);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(account.session->IsBroken());
    account.Disconnect();
    EXPECT_EQ(later.Received(), dialogue.clientText);
}

// The account waits one time-out for the greeting, not a second one for the
// answer to a QUIT.
TEST_F(Pop3AccountTest, ServerThatNeverGreetsGetsNoQuit)
{
    // Keeps the wait short and fixes the number in the expected log line, "within 1 second". The
    // line appears once, so a second wait that also failed would add another.
    g_settings.SocketTimeoutSecs = 1;
    CScriptedServer silent({""}, Ending::Record);
    UseServer(silent);

    EXPECT_EQ(account.OpenMailbox(nullptr, 0), nullptr);

    EXPECT_EQ(account.session, nullptr);
    EXPECT_EQ(LogLinesNewestFirst(),
              std::vector<std::string>{"Socket Read Error: no answer from the server within 1 second."});
    EXPECT_EQ(silent.Received(), "");
}

// A POP3 server shows a session the messages that were there when it logged
// in; a check through a held session would never see new mail.
TEST_F(Pop3AccountTest, CheckEndsTheHeldSessionAndLogsInAfresh)
{
    // Both servers play the same script, so each must see one complete session, from login to
    // QUIT.
    const CDialogue dialogue(Joined({kLogin, kQuit}));
    CScriptedServer earlier(dialogue.serverChunks, Ending::Record);
    CScriptedServer later(dialogue.serverChunks, Ending::Record);
    account.StayLoggedOn = 1;
    UseServer(earlier);
    ASSERT_NE(account.OpenMailbox(nullptr, 0), nullptr);
    // With StayLoggedOn set this keeps the session, which the next check confirms. Without a held
    // session the second OpenMailbox would have nothing to end and the test would prove nothing.
    account.CloseMailbox();
    ASSERT_NE(account.session, nullptr);

    // Changes the port while the first session is still open. The QUIT must nevertheless reach the
    // first server, and the new login the second.
    UseServer(later);
    // OpenMailbox always begins with a fresh login here, unlike OpenMailboxForCommand, which is
    // content with the session that is held and returns this same one below.
    CMailbox* opened = account.OpenMailbox(nullptr, 0);

    EXPECT_EQ(earlier.Received(), dialogue.clientText);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(account.OpenMailboxForCommand(nullptr, 0), opened);
    account.Disconnect();
    EXPECT_EQ(later.Received(), dialogue.clientText);
}

// One setting of StayLoggedOn and what CloseMailbox must leave behind.
struct CCloseCase
{
    const char* name;
    std::uint32_t stayLoggedOn;
    // Whether account.session is still set after CloseMailbox, before Shutdown clears it in either
    // case.
    bool holdsSession;
};

// Adds only the parameter interface: Pop3AccountTest already derives from testing::Test, and
// TestWithParam would bring in a second copy of that base.
class CloseMailboxTest : public Pop3AccountTest, public testing::WithParamInterface<CCloseCase>
{
};

// The received text is the same in both cases and only the moment of the QUIT differs: with
// StayLoggedOn 0 CloseMailbox sends it, with 1 Shutdown does. A logout at both places would show
// as a second QUIT.
TEST_P(CloseMailboxTest, LogsOutUnlessStayingLoggedOn)
{
    const CDialogue dialogue(Joined({kLogin, kQuit}));
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    UseServer(server);
    account.StayLoggedOn = GetParam().stayLoggedOn;
    ASSERT_NE(account.OpenMailbox(nullptr, 0), nullptr);

    account.CloseMailbox();

    EXPECT_EQ(account.session != nullptr, GetParam().holdsSession);
    account.Shutdown();
    EXPECT_EQ(account.session, nullptr);
    EXPECT_EQ(server.Received(), dialogue.clientText);
    // Shutdown has used up the start made in SetUp; this one is for TearDown to stop.
    ASSERT_EQ(account.Initialise(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseMailboxTest,
                         testing::Values(CCloseCase{"LogsOut", 0, false},
                                         CCloseCase{"StaysLoggedOn", 1, true}),
                         CaseName());

// Neither Disconnect nor Shutdown is called on the inner account, so the QUIT can only come from
// its destructor. The inner block makes that run before the received text is compared.
TEST_F(Pop3AccountTest, DestructionLogsOut)
{
    const CDialogue dialogue(Joined({kLogin, kQuit}));
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    {
        // Never initialised itself: the sockets library is running because the fixture's account
        // started it in SetUp.
        CPop3Account held;
        held.Port = server.Port();
        std::strcpy(held.MailServer, "127.0.0.1");
        std::strcpy(held.Profile, "alice");
        std::strcpy(held.MailPassword, "secret");
        ASSERT_NE(held.OpenMailbox(nullptr, 0), nullptr);
    }
    EXPECT_EQ(server.Received(), dialogue.clientText);
}

// A refused password still ends with a polite QUIT, unlike a missing greeting. The list is newest
// first, so it reads from the bottom up: greeting, USER, PASS, refusal, the error line, then QUIT
// and its answer.
TEST_F(Pop3AccountTest, WrongPasswordIsLoggedWithTheTrafficAtTroubleshooting)
{
    g_settings.LogOnlyErrors = LogTroubleshooting;
    // clang-format off
    const CDialogue dialogue({
        "S: +OK POP3 server ready",
        "C: USER alice",    "S: +OK",
        "C: PASS secret",   "S: -ERR invalid password",
        "C: QUIT",          "S: +OK bye"});
    // clang-format on
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    UseServer(server);

    EXPECT_EQ(account.OpenMailbox(nullptr, 0), nullptr);

    EXPECT_EQ(account.session, nullptr);
    // The server must get the real password while the log shows "PASS ****": masking applies to
    // the logged copy, not to what is sent.
    EXPECT_EQ(server.Received(), dialogue.clientText);
    EXPECT_EQ(LogLinesNewestFirst(),
              (std::vector<std::string>{
                  "+OK bye", "QUIT",
                  "POP3 Login Error: the server refused the password: \"-ERR invalid password\".",
                  "-ERR invalid password", "PASS ****", "+OK", "USER alice", "+OK POP3 server ready"}));
    EXPECT_EQ(g_activityLog.errorFlag, 1);
}

// Traffic logging is no matter of more or less: of the three levels only LogTroubleshooting turns
// it on, and LogErrorsOnly and LogNormal both leave it off.
TEST_F(Pop3AccountTest, TrafficIsLoggedOnlyAtTroubleshooting)
{
    for (const std::uint32_t level : {LogNormal, LogErrorsOnly, LogTroubleshooting})
    {
        g_settings.LogOnlyErrors = level;
        const CDialogue dialogue(Joined({kLogin, kQuit}));
        CScriptedServer server(dialogue.serverChunks, Ending::Record);
        UseServer(server);
        ASSERT_NE(account.OpenMailbox(nullptr, 0), nullptr);
        EXPECT_EQ(account.session->logTraffic, level == LogTroubleshooting ? 1 : 0) << level;
        // Ends the session before this round's server is destroyed. Otherwise the next OpenMailbox
        // would have to log out from a server that no longer exists.
        account.Disconnect();
    }
}

TEST_F(Pop3AccountTest, RefusedConnectionIsLoggedAndLeavesNoSession)
{
    // The port differs from run to run, so the expected line is built from account.Port instead of
    // being written out.
    account.Port = UnusedLoopbackPort();
    EXPECT_EQ(account.OpenMailbox(nullptr, 0), nullptr);
    EXPECT_EQ(account.session, nullptr);
    EXPECT_EQ(LogLinesNewestFirst(),
              std::vector<std::string>{"Call to connect failed: Server 127.0.0.1. Port " +
                                       std::to_string(account.Port) + ": connection refused."});
}

TEST_F(Pop3AccountTest, UnknownHostIsLoggedWithItsName)
{
    // Only with a resolver of the test's own: the name must not reach a real
    // DNS server.
    if (std::getenv("QUORBINET_PRIVATE_RESOLVER") == nullptr)
        GTEST_SKIP() << "QUORBINET_PRIVATE_RESOLVER is not set";
    // Names under .invalid are reserved and never resolve. The port is not set here, so the 110 in
    // the expected line is the one the account starts out with.
    std::strcpy(account.MailServer, "no-such-host.invalid");
    EXPECT_EQ(account.OpenMailbox(nullptr, 0), nullptr);
    EXPECT_EQ(LogLinesNewestFirst(),
              std::vector<std::string>{
                  "Unable to connect to server no-such-host.invalid. Port 110: host not found."});
}

TEST_F(Pop3AccountTest, InitialiseAndShutdownStartAndStopTheSocketsLibrary)
{
    // Already includes the use taken in SetUp. The library is counted, so the pair below goes up
    // by one and back, and TearDown still has its own use to release.
    const int users = WinSockUserCount();
    EXPECT_EQ(account.Initialise(), 1);
    EXPECT_EQ(WinSockUserCount(), users + 1);
    EXPECT_EQ(account.Shutdown(), 1);
    EXPECT_EQ(WinSockUserCount(), users);
}

// Where the server is for one case of the failure texts.
enum class Place
{
    // The only place for which a server is created; the others fail before any POP3 text is
    // exchanged.
    Scripted,
    UnusedPort,
    UnknownHost,
    // The server name is emptied, so the account has nothing to connect to.
    NoServerName,
};

// One way for a login to fail and the single log line it must leave.
struct LoginFailureCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Place place;
    // Raw text with its own line ends, without the "S: " and "C: " marks of the dialogues. Read
    // only for Place::Scripted, as is the ending.
    std::vector<std::string> serverChunks;
    Ending ending;
    // %u stands for the port.
    const char* logLine;
};

// clang-format off
const LoginFailureCase loginFailureCases[] = {
    {"WrongPasswordQuotesTheServer", Place::Scripted,
     {"+OK POP3 server ready\r\n", "+OK\r\n", "-ERR [AUTH] invalid password\r\n", "+OK bye\r\n"}, Ending::Record,
     "POP3 Login Error: the server refused the password: \"-ERR [AUTH] invalid password\". Account: Work."},
    {"EchoedPasswordIsMasked", Place::Scripted,
     {"+OK POP3 server ready\r\n", "+OK\r\n", "-ERR secret\x01\x7f is not secret\r\n", "+OK bye\r\n"},
     Ending::Record,
     "POP3 Login Error: the server refused the password: \"-ERR ****   is not ****\". Account: Work."},
    {"UnknownHost", Place::UnknownHost, {}, Ending::Record,
     "Unable to connect to server no-such-host.invalid. Port %u: host not found. Account: Work."},
    {"RefusedPort", Place::UnusedPort, {}, Ending::Record,
     "Call to connect failed: Server 127.0.0.1. Port %u: connection refused. Account: Work."},
    {"StallBeforeTheGreeting", Place::Scripted, {}, Ending::Stall,
     "Socket Read Error: no answer from the server within 1 second. Account: Work."},
    {"ResetAfterTheUserName", Place::Scripted, {"+OK POP3 server ready\r\n"}, Ending::Reset,
     "Socket Read Error. Port %u: connection reset. Account: Work."},
    {"TimeOutOnTheReplyToUser", Place::Scripted, {"+OK POP3 server ready\r\n"}, Ending::Stall,
     "Socket Read Error: no answer from the server within 1 second. Account: Work."},
    {"EmptyServerName", Place::NoServerName, {}, Ending::Record,
     "Unable to connect to server: no server name is set (port %u). Account: Work."},
};
// clang-format on

class LoginFailureTest : public Pop3AccountTest, public testing::WithParamInterface<LoginFailureCase>
{
};

// Sets up the place of failure, tries one login and compares the whole log. Whatever the cause,
// OpenMailbox returns null instead of throwing and leaves no session.
TEST_P(LoginFailureTest, IsLoggedWithTheAccountAndWhatTheUserCanActOn)
{
    const LoginFailureCase& failure = GetParam();
    g_settings.SocketTimeoutSecs = 1;
    // Naming the account adds " Account: Work." to the line; in the tests above the name is not
    // set and the lines end without it.
    std::strcpy(account.Name, "Work");
    // Declared outside the switch so that the server lives until the login has been tried; a local
    // inside the case would be gone before OpenMailbox connects.
    std::unique_ptr<CScriptedServer> server;
    switch (failure.place)
    {
    case Place::Scripted:
#ifdef _WIN32
        // Closing without lingering closes gracefully in the Windows build
        // under test: it cannot reset the connection.
        if (failure.ending == Ending::Reset)
            GTEST_SKIP() << "the test server cannot reset a connection here";
#endif
        server = std::make_unique<CScriptedServer>(failure.serverChunks, failure.ending);
        UseServer(*server);
        break;
    case Place::UnusedPort:
        account.Port = UnusedLoopbackPort();
        break;
    case Place::UnknownHost:
        // Only with a resolver of the test's own: the name must not reach a
        // real DNS server.
        if (std::getenv("QUORBINET_PRIVATE_RESOLVER") == nullptr)
            GTEST_SKIP() << "QUORBINET_PRIVATE_RESOLVER is not set";
        std::strcpy(account.MailServer, "no-such-host.invalid");
        account.Port = 110;
        break;
    case Place::NoServerName:
        // Undoes the loopback address from SetUp.
        account.MailServer[0] = '\0';
        account.Port = 110;
        break;
    }
    EXPECT_EQ(account.OpenMailbox(nullptr, 0), nullptr);
    EXPECT_EQ(account.session, nullptr);
    std::string expected = failure.logLine;
    // The text is searched, not used as a format string. Lines without %u, such as those for
    // time-outs, stay as they are.
    const std::size_t portAt = expected.find("%u");
    if (portAt != std::string::npos)
        expected.replace(portAt, 2, std::to_string(account.Port));
    // Exactly one line, also where a QUIT follows the refusal. In EchoedPasswordIsMasked both
    // copies of "secret" become "****", and \x01 and \x7f each become a space, which with the
    // space already there makes three.
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginFailureTest, testing::ValuesIn(loginFailureCases),
                         [](const testing::TestParamInfo<LoginFailureCase>& tested)
                         { return tested.param.name; });
} // namespace
