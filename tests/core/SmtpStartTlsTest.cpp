// STARTTLS and the sign-in against scripted servers, for what a real server
// never does: STARTTLS not offered or refused, text slipped in after its
// positive reply, a sign-in refused or not offered. No password ever goes out
// in the clear to another machine, nor into the traffic log.
#include "protocols/SmtpSession.h"

#include "tests/core/Dialogue.h"
#include "tests/core/DialogueStream.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/SmtpDialogue.h"
#include "tests/core/TestSupport.h"
#include "tests/core/TlsRefusal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Ending = CScriptedServer::Ending;

class SmtpStartTlsTest : public LoopbackTest
{
  protected:
    SmtpStartTlsTest() : LoopbackTest(LogTroubleshooting) {}
};

// Expected for two cases: a reply to EHLO without STARTTLS, and a refused EHLO. In the second the
// session does not fall back to HELO, as it does when no TLS is required, because HELO could not
// offer STARTTLS.
const char kNotOffered[] = "SMTP Error: server 127.0.0.1 does not offer STARTTLS; the account requires TLS.";

// clang-format off
const CTlsRefusalCase kRefusals[] = {
    {"NotOffered", Joined({kSmtpOpening, kSmtpQuit}), Ending::Record, kNotOffered, "EHLO Quorbinet\r\n"},
    {"EhloRefused", {"S: 220 mail.example.org",
                     "C: EHLO Quorbinet", "S: 502 5.5.1 Unrecognized command"},
     Ending::Record, kNotOffered, "EHLO Quorbinet\r\n"},
    {"Refused", {"S: 220 mail.example.org",
                 "C: EHLO Quorbinet", "S: 250-mail.example.org", "S: 250 STARTTLS",
                 "C: STARTTLS",       "S: 454 4.7.0 TLS not available"},
     Ending::Record, "SMTP Error: server 127.0.0.1 refused STARTTLS; the account requires TLS.",
     "EHLO Quorbinet\r\nSTARTTLS\r\n"},
    // The injected line comes in the same packet as the reply to STARTTLS;
    // read as the reply to EHLO, it would offer a sign-in of its choosing.
    {"InjectedAfterThePositiveReply", {"S: 220 mail.example.org",
                 "C: EHLO Quorbinet", "S: 250-mail.example.org", "S: 250 STARTTLS",
                 "C: STARTTLS",       "S: 220 Go ahead", "S: 250 AUTH PLAIN"},
     Ending::Record, kHandshakeFailedAtLoopback, "EHLO Quorbinet\r\nSTARTTLS\r\n"},
    {"ClosedInsteadOfTheHandshake", {"S: 220 mail.example.org",
                 "C: EHLO Quorbinet", "S: 250-mail.example.org", "S: 250 STARTTLS",
                 "C: STARTTLS",       "S: 220 Go ahead"},
     Ending::Hangup, kHandshakeFailedAtLoopback, "EHLO Quorbinet\r\nSTARTTLS\r\n"},
};
// clang-format on

class SmtpTlsRefusalTest : public SmtpStartTlsTest, public testing::WithParamInterface<CTlsRefusalCase>
{
};

// In each case the clear text ends with EHLO or STARTTLS: no QUIT follows, and neither the sign-in
// nor an address is sent.
TEST_P(SmtpTlsRefusalTest, FailsBeforeAnySignInOrAddress)
{
    const CTlsRefusalCase& c = GetParam();
    const CDialogue dialogue(c.dialogue);
    CScriptedServer server(dialogue.serverChunks, c.ending);
    {
        // The block ends the session before the server's record is read, so anything sent while
        // the session is torn down would be in it too.
        CSmtpSession session(g_activityLog, 1);
        // Set before Open, which does the greeting, EHLO, STARTTLS and sign-in in one call.
        session.tls.mode = TlsStartTls;
        // Given although it must not be used: without a login, the check for AUTH below would
        // prove nothing.
        const CSmtpSignIn signIn{"alice", "secret"};
        const CSocketException refused = ExceptionOf<CSocketException>(
            [&] { session.Open("127.0.0.1", "Quorbinet", server.Port(), &signIn); });
        EXPECT_EQ(refused.message, c.failure);
        EXPECT_TRUE(session.IsBroken());
    }
    const std::string received = server.Received();
    // 0x16 is the first byte of a TLS handshake record, so what stands before it went out in clear
    // text. Where no handshake began, find returns npos and substr keeps the whole text.
    EXPECT_EQ(received.substr(0, received.find('\x16')), c.clearText);
    EXPECT_EQ(received.find("AUTH"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmtpTlsRefusalTest, testing::ValuesIn(kRefusals), CaseName());

// One sign-in over a plain loopback connection: what both sides say, how Open ends and what the
// traffic log may show of it.
struct SignInCase
{
    const char* name;
    std::vector<std::string> dialogue;
    // Empty for a sign-in that succeeds.
    const char* failure;
    // The traffic log, oldest line first, from the sign-in on (after the
    // greeting and the EHLO exchange).
    std::vector<std::string> logged;
};

// clang-format off
const SignInCase kSignIns[] = {
    {"Plain", {"S: 220 mail.example.org",
               "C: EHLO Quorbinet",                  "S: 250-mail.example.org", "S: 250 AUTH LOGIN PLAIN",
               "C: AUTH PLAIN AGFsaWNlAHNlY3JldA==", "S: 235 2.7.0 Authentication successful",
               "C: QUIT",                            "S: 221 bye"},
     "", {"AUTH PLAIN ****", "235 2.7.0 Authentication successful"}},
    {"LoginWhenOnlyItIsOffered", {"S: 220 mail.example.org",
               "C: EHLO Quorbinet",                  "S: 250-mail.example.org", "S: 250 AUTH=LOGIN",
               "C: AUTH LOGIN",                      "S: 334 VXNlcm5hbWU6",
               "C: YWxpY2U=",                        "S: 334 UGFzc3dvcmQ6",
               "C: c2VjcmV0",                        "S: 235 2.7.0 Authentication successful",
               "C: QUIT",                            "S: 221 bye"},
     "", {"AUTH LOGIN", "334 VXNlcm5hbWU6", "****", "334 UGFzc3dvcmQ6", "****",
          "235 2.7.0 Authentication successful"}},
    {"Refused", {"S: 220 mail.example.org",
               "C: EHLO Quorbinet",                  "S: 250-mail.example.org", "S: 250 AUTH PLAIN",
               "C: AUTH PLAIN AGFsaWNlAHNlY3JldA==", "S: 535 5.7.8 secret is wrong",
               "C: QUIT",                            "S: 221 bye"},
     "SMTP Sign-in Error: the server refused the user name or password. The server answered "
     "\"535 5.7.8 **** is wrong\".",
     {"AUTH PLAIN ****", "535 5.7.8 **** is wrong", "QUIT", "221 bye"}},
    {"NotOffered", {"S: 220 mail.example.org",
               "C: EHLO Quorbinet",                  "S: 250-mail.example.org", "S: 250 AUTH CRAM-MD5",
               "C: QUIT",                            "S: 221 bye"},
     "SMTP Sign-in Error: server 127.0.0.1 offers no sign-in by AUTH PLAIN or LOGIN.", {"QUIT", "221 bye"}},
};
// clang-format on

class SmtpSignInTest : public SmtpStartTlsTest, public testing::WithParamInterface<SignInCase>
{
};

// A plain connection to this machine's own server may carry the password.
TEST_P(SmtpSignInTest, SignsInOverPlainLoopbackWithTheSecretsMasked)
{
    const SignInCase& c = GetParam();
    const CDialogue dialogue(c.dialogue);
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    // A log of the test's own, which keeps its lines oldest first, in the order of the dialogue.
    CRecordingLog log;
    CSmtpSession session(log, 10);
    // Without the traffic in the log there would be no lines in which to check the masking.
    session.logTraffic = 1;
    const CSmtpSignIn signIn{"alice", "secret"};
    std::string failure;
    // Caught by hand because the same test covers sign-ins that succeed; for those, failure stays
    // empty and equals the case's "".
    try
    {
        session.Open("127.0.0.1", "Quorbinet", server.Port(), &signIn);
    }
    catch (const CSocketException& refused)
    {
        failure = refused.message;
    }
    EXPECT_EQ(failure, c.failure);
    // Follows a refused sign-in as well as a good one: a refusal leaves the session usable, and
    // each dialogue expects the QUIT.
    session.Quit();
    EXPECT_EQ(server.Received(), dialogue.clientText);
    // Skips four lines: the greeting, EHLO and the two lines of its reply. A new case needs an
    // EHLO reply of exactly two lines, or the comparison starts at the wrong place.
    const std::vector<std::string> logged(log.lines.begin() + 4, log.lines.end());
    // Compares just as many lines as the case lists. Plain lists two, so its QUIT and "221 bye"
    // are left out, while Refused lists them too. The min keeps the range inside a log that is too
    // short, which then fails as unequal.
    EXPECT_EQ(
        std::vector<std::string>(logged.begin(), logged.begin() + std::min(logged.size(), c.logged.size())),
        c.logged);
    // Goes over the whole log, the opening included. The first text is the AUTH PLAIN argument
    // without its padding, so it is found with or without the "==". The second also catches the
    // password in the server's own reply, as in the Refused case. The answers to AUTH LOGIN are
    // covered by the "****" lines in c.logged.
    for (const std::string& line : log.lines)
    {
        EXPECT_EQ(line.find("AGFsaWNlAHNlY3JldA"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmtpSignInTest, testing::ValuesIn(kSignIns), CaseName());

// The checks come before any byte goes out; over a stream of the test's own,
// a session that sent anything would show it.
TEST(SmtpSignInRefusalTest, RefusesBeforeSendingAnything)
{
    struct
    {
        // Merely the name the session is told; the stream is the test's own, so nothing is looked
        // up or connected. The two cases with a line break use the loopback address, because
        // another host would already be refused for lacking TLS.
        const char* host;
        CSmtpSignIn signIn;
        const char* failure;
    } cases[] = {
        {"mail.example.org",
         {"alice", "secret"},
         "SMTP Sign-in Error: server mail.example.org is reached without TLS, and the password goes only "
         "over TLS."},
        {"127.0.0.1",
         {"alice\r\nMAIL FROM:<eve>", "secret"},
         "SMTP Sign-in Error: the user name or password contains a line break."},
        {"127.0.0.1",
         {"alice", "secret\n"},
         "SMTP Sign-in Error: the user name or password contains a line break."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.failure);
        // Declared before the session, and so destroyed after it: the stream inside the session
        // writes here.
        std::string sent;
        const CDialogue dialogue(Joined({kSmtpOpening, kSmtpQuit}));
        CSmtpSession session(g_activityLog, 1);
        const CSocketException refused = ExceptionOf<CSocketException>(
            [&]
            {
                // The session takes over the socket, and with it the stream. tls.mode is left at
                // its default, which the first case's message counts as being without TLS.
                session.OpenOn(
                    std::make_unique<CMailSocket>(std::make_unique<CDialogueStream>(dialogue, sent)), c.host,
                    "Quorbinet", &c.signIn);
            });
        EXPECT_STREQ(refused.message, c.failure);
        // Unlike after a sign-in the server refused, Quit has to stay silent here: the refusal
        // came before the conversation began, so even a QUIT would show in sent.
        session.Quit();
        EXPECT_EQ(sent, "");
    }
}
} // namespace
