// The SMTP session against scripted servers: the exchanges of one message,
// replies of several lines, refusals, the data's transparency and servers
// that stall or answer nonsense.
#include "protocols/SmtpSession.h"

#include "tests/core/Dialogue.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/SmtpDialogue.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Ending = CScriptedServer::Ending;

class SmtpTest : public LoopbackTest
{
  protected:
    SmtpTest() : LoopbackTest(LogTroubleshooting) {}
};

// A session on a scripted server that holds the dialogue from its greeting on.
class CScriptedSmtp
{
  public:
    explicit CScriptedSmtp(const std::vector<std::string>& lines, unsigned timeoutSecs = 10,
                           Ending ending = Ending::Record)
        : dialogue(lines), server(dialogue.serverChunks, ending), session(g_activityLog, timeoutSecs)
    {
    }

    void Open() { session.Open("127.0.0.1", "Quorbinet", server.Port()); }

    // Quits and returns what the client sent over the whole conversation.
    std::string ClientText()
    {
        session.Quit();
        return server.Received();
    }

    CDialogue dialogue;
    CScriptedServer server;
    CSmtpSession session;
};

TEST_F(SmtpTest, SendsOneMessageToTwoRecipients)
{
    // clang-format off
    CScriptedSmtp smtp(Joined({kSmtpOpening, {
        "C: MAIL FROM:<alice@example.org>",  "S: 250 2.1.0 Ok",
        "C: RCPT TO:<bob@example.org>",      "S: 250 2.1.5 Ok",
        "C: RCPT TO:<carol@example.org>",    "S: 250 2.1.5 Ok",
        "C: DATA",                           "S: 354 End data with <CR><LF>.<CR><LF>",
        "C: Subject: Lunch",
        "C: ",
        "C: At noon?",
        "C: .",                              "S: 250 2.0.0 Ok: queued as 4711"}, kSmtpQuit}));
    // clang-format on
    smtp.Open();
    smtp.session.MailFrom("alice@example.org");
    EXPECT_EQ(smtp.session.RcptTo("bob@example.org"), 1);
    EXPECT_EQ(smtp.session.RcptTo("carol@example.org"), 1);
    smtp.session.WriteData("Subject: Lunch\r\n\r\n");
    smtp.session.WriteData("At noon?");
    smtp.session.EndData();
    EXPECT_EQ(smtp.ClientText(), smtp.dialogue.clientText);
}

// Read one line at a time, the rest of a reply of several lines would answer
// the next command: here, a refused recipient would pass for accepted.
TEST_F(SmtpTest, RepliesOfSeveralLinesAreReadToTheirLastLine)
{
    // clang-format off
    CScriptedSmtp smtp(Joined({kSmtpOpening, {
        "C: MAIL FROM:<alice@example.org>",  "S: 250-2.1.0 Sender",
                                             "S: 250 2.1.0 Ok",
        "C: RCPT TO:<nobody@example.org>",   "S: 550-5.1.1 No such user here.",
                                             "S: 550-5.1.1 Please check the address",
                                             "S: 550 5.1.1 and try again.",
        "C: RCPT TO:<bob@example.org>",      "S: 250 2.1.5 Ok"}, kSmtpQuit}));
    // clang-format on
    smtp.Open();
    smtp.session.MailFrom("alice@example.org");
    EXPECT_EQ(smtp.session.RcptTo("nobody@example.org"), 0);
    EXPECT_EQ(smtp.session.LastReply(), "550 5.1.1 and try again.");
    EXPECT_EQ(smtp.session.RcptTo("bob@example.org"), 1);
    EXPECT_EQ(smtp.ClientText(), smtp.dialogue.clientText);
}

struct RefusalCase
{
    const char* name;
    std::vector<std::string> dialogue;
    const char* failure;
};

// clang-format off
const RefusalCase kRefusals[] = {
    {"Helo", {"S: 220 mail.example.org",
              "C: EHLO Quorbinet",                 "S: 502 5.5.1 Unrecognized command",
              "C: HELO Quorbinet",                 "S: 501 5.5.2 Syntax error"},
     "SMTP Helo command failed. The server answered \"501 5.5.2 Syntax error\"."},
    {"Greeting", {"S: 554-mail.example.org",
                  "S: 554 No SMTP service here"},
     "SMTP Error: the server refused the connection. The server answered \"554 No SMTP service here\"."},
    {"Mail", Joined({kSmtpOpening, {
              "C: MAIL FROM:<alice@example.org>",  "S: 553 5.1.8 Sender address rejected"}}),
     "SMTP MAIL command failed. The server answered \"553 5.1.8 Sender address rejected\"."},
    {"Data", Joined({kSmtpOpening, {
              "C: MAIL FROM:<alice@example.org>",  "S: 250 Ok",
              "C: RCPT TO:<bob@example.org>",      "S: 550 5.1.1 No such user",
              "C: DATA",                           "S: 554 5.5.1 No valid recipients"}}),
     "SMTP DATA command failed. The server answered \"554 5.5.1 No valid recipients\"."},
    {"EndOfData", Joined({kSmtpOpening, {
              "C: MAIL FROM:<alice@example.org>",  "S: 250 Ok",
              "C: RCPT TO:<bob@example.org>",      "S: 250 Ok",
              "C: DATA",                           "S: 354 Go ahead",
              "C: Hello",
              "C: .",                              "S: 552 5.3.4 Message too big"}}),
     "SMTP DATA command failed. The server answered \"552 5.3.4 Message too big\"."},
};
// clang-format on

class SmtpRefusalTest : public SmtpTest, public testing::WithParamInterface<RefusalCase>
{
};

// The server's refusal leaves the session usable: QUIT goes out after it.
TEST_P(SmtpRefusalTest, ThrowsTheFailureOfTheCommandWithTheReply)
{
    CScriptedSmtp smtp(Joined({GetParam().dialogue, kSmtpQuit}));
    const CSocketException refused = ExceptionOf<CSocketException>(
        [&]
        {
            smtp.Open();
            smtp.session.MailFrom("alice@example.org");
            smtp.session.RcptTo("bob@example.org");
            smtp.session.WriteData("Hello");
            smtp.session.EndData();
        });
    EXPECT_EQ(refused.code, SocketCommandRefused);
    EXPECT_STREQ(refused.message, GetParam().failure);
    EXPECT_FALSE(smtp.session.IsBroken());
    EXPECT_EQ(smtp.ClientText(), smtp.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmtpRefusalTest, testing::ValuesIn(kRefusals), CaseName());

// A server that refuses EHLO still takes a plain message after HELO.
TEST_F(SmtpTest, FallsBackToHeloWhenEhloIsRefused)
{
    // clang-format off
    CScriptedSmtp smtp(Joined({{
        "S: 220 old.example.org",
        "C: EHLO Quorbinet",                "S: 500 Command unrecognized",
        "C: HELO Quorbinet",                "S: 250 old.example.org",
        "C: MAIL FROM:<alice@example.org>", "S: 250 Ok"}, kSmtpQuit}));
    // clang-format on
    smtp.Open();
    smtp.session.MailFrom("alice@example.org");
    EXPECT_EQ(smtp.ClientText(), smtp.dialogue.clientText);
}

struct NonsenseCase
{
    const char* name;
    std::vector<std::string> reply;
};

// clang-format off
const NonsenseCase kNonsense[] = {
    {"NoCode", {"S: hello there"}},
    {"TwoDigits", {"S: 25 Ok"}},
    {"OtherSeparator", {"S: 250+Ok"}},
    {"CodeChangesWithinTheReply", {"S: 250-Ok", "S: 550 no"}},
};
// clang-format on

class SmtpNonsenseTest : public SmtpTest, public testing::WithParamInterface<NonsenseCase>
{
};

// What the stream holds next may answer nothing that was asked: the session
// is broken and sends nothing more, not even QUIT.
TEST_P(SmtpNonsenseTest, BreaksTheSession)
{
    std::vector<std::string> lines = kSmtpOpening;
    lines.push_back("C: MAIL FROM:<alice@example.org>");
    lines.insert(lines.end(), GetParam().reply.begin(), GetParam().reply.end());
    CScriptedSmtp smtp(lines);
    smtp.Open();
    const CSocketException nonsense =
        ExceptionOf<CSocketException>([&] { smtp.session.MailFrom("alice@example.org"); });
    EXPECT_STREQ(nonsense.message, "SMTP Error: the server's reply to MAIL could not be understood.");
    EXPECT_TRUE(smtp.session.IsBroken());
    EXPECT_EQ(smtp.ClientText(), smtp.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmtpNonsenseTest, testing::ValuesIn(kNonsense), CaseName());

// A server that goes silent after DATA: the wait ends with the time-out, and
// the broken session gets no QUIT to wait for a second time.
TEST_F(SmtpTest, StalledServerTimesOutOnce)
{
    // clang-format off
    CScriptedSmtp smtp(Joined({kSmtpOpening, {
        "C: MAIL FROM:<alice@example.org>",  "S: 250 Ok",
        "C: RCPT TO:<bob@example.org>",      "S: 250 Ok",
        "C: DATA",                           "T: silent past the time-out", "S: 354 too late"}}),
        1);
    // clang-format on
    smtp.Open();
    smtp.session.MailFrom("alice@example.org");
    smtp.session.RcptTo("bob@example.org");
    const CSocketException stalled = ExceptionOf<CSocketException>([&] { smtp.session.WriteData("Hello"); });
    EXPECT_EQ(stalled.code, SocketReadError);
    EXPECT_STREQ(stalled.message, "Socket Read Error: no answer from the server within 1 second.");
    EXPECT_TRUE(smtp.session.IsBroken());
    EXPECT_EQ(smtp.ClientText(), smtp.dialogue.clientText);
}

// A single dot on a line of the text would end the data there; a bare LF
// must reach the server as CR LF.
TEST_F(SmtpTest, TextLinesTravelTransparently)
{
    // clang-format off
    CScriptedSmtp smtp(Joined({kSmtpOpening, {
        "C: MAIL FROM:<alice@example.org>",  "S: 250 Ok",
        "C: RCPT TO:<bob@example.org>",      "S: 250 Ok",
        "C: DATA",                           "S: 354 Go ahead",
        "C: first",
        "C: ..",
        "C: ..hidden",
        "C: last",
        "C: .",                              "S: 250 Ok"}, kSmtpQuit}));
    // clang-format on
    smtp.Open();
    smtp.session.MailFrom("alice@example.org");
    smtp.session.RcptTo("bob@example.org");
    smtp.session.WriteData("first\n.\r");
    smtp.session.WriteData("\n.hidden\rlast\r\n");
    smtp.session.EndData();
    EXPECT_EQ(smtp.ClientText(), smtp.dialogue.clientText);
}

// Sent as it stands, the line break would end the command and pass the rest
// to the server as a command of its own.
TEST_F(SmtpTest, AnAddressWithALineBreakIsNotSent)
{
    CScriptedSmtp smtp(Joined({kSmtpOpening, kSmtpQuit}));
    smtp.Open();
    const CSocketException refused =
        ExceptionOf<CSocketException>([&] { smtp.session.RcptTo("bob@example.org>\r\nRCPT TO:<eve"); });
    EXPECT_STREQ(refused.message, "SMTP Error: a command holds a line break and is not sent.");
    EXPECT_EQ(smtp.ClientText(), smtp.dialogue.clientText);
}
} // namespace
