// The POP3 session against the tests' Dovecot: what the scripted dialogues
// assume of a server, a real one does.
#include "protocols/Pop3Session.h"

#include "accounts/Pop3Account.h"
#include "check/CheckRun.h"
#include "check/MessageList.h"
#include "protocols/HeaderDate.h"
#include "protocols/MessageException.h"
#include "protocols/Pop3Replies.h"
#include "tests/core/MailboxWalk.h"
#include "tests/core/TestMailServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Goes into kFirst and, through ConvertHeaderDate, into the stamp the walk test expects, so a
// change of this date changes both sides together.
const char kDate[] = "Tue, 1 Jul 2003 10:52:37 +0200";
// The last body line starts with a dot, which POP3 doubles in transit. FetchText has to take the
// extra dot off again, and the text test expects the line back with a single dot.
const std::string kFirst = std::string("From: Ann <ann@example.org>\r\nSubject: first\r\nDate: ") + kDate +
                           "\r\n\r\nThe first body.\r\n.A line that starts with a dot.\r\n";
// It has neither From nor Date, so the walk test expects both fields empty. It must stay an array:
// that test takes its length with sizeof, which on a pointer would give the pointer's size.
const char kSecond[] = "Subject: second\r\n\r\nThe second body.\r\n";
// Encoded words folded over several lines, as mailers send names and subjects
// beyond ASCII.
const char kEncoded[] = "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?=\r\n <juergen@example.org>\r\n"
                        "Subject: =?UTF-8?Q?Rechnung_f=C3=BCr?=\r\n\t=?UTF-8?B?IE3DpHJ6?=\r\n"
                        "\r\nThe bill.\r\n";

using Header = CWalkedHeader;

// Each test creates a mailbox under a name of its own, fills it with Put and logs a session in to
// it. The messages are then read or deleted over POP3, while the mailbox object shows what the
// server holds.
class Pop3ServerTest : public LoopbackTest
{
  protected:
    Pop3ServerTest() : LoopbackTest(LogTroubleshooting) {}

    void Login(CPop3Session& session, const CTestMailbox& mailbox)
    {
        session.Login(server.Host().c_str(), server.Pop3Port(), mailbox.User().c_str(),
                      mailbox.Password().c_str());
    }

    CTestMailServer server = CTestMailServer::FromEnvironment();
};

TEST_F(Pop3ServerTest, LogsInAndCountsTheMessages)
{
    CTestMailbox mailbox = server.CreateMailbox("pop3-count", "count me in");
    mailbox.Put(kFirst);
    mailbox.Put(kSecond);
    CPop3Session session(g_activityLog, 10);
    Login(session, mailbox);
    EXPECT_EQ(session.MessageCount(), 2);
}

TEST_F(Pop3ServerTest, WrongPasswordIsRefusedAndLoggedMasked)
{
    const CTestMailbox mailbox = server.CreateMailbox("pop3-refused", "the right one");
    CPop3Session session(g_activityLog, 10);
    session.logTraffic = 1;
    const std::string wrong = "the wrong one";
    try
    {
        session.Login(server.Host().c_str(), server.Pop3Port(), mailbox.User().c_str(), wrong.c_str());
        FAIL() << "the login was accepted";
    }
    catch (const CMessageException& refused)
    {
        EXPECT_EQ(refused.code, Pop3LoginError);
        EXPECT_STREQ(
            refused.message,
            "POP3 Login Error: the server refused the password: \"-ERR [AUTH] Authentication failed.\".");
    }
    // Newest first: 0 is the refusal, 1 PASS, 2 the answer to USER, 3 USER and 4 the greeting. The
    // session is still open here; its QUIT would add further lines, so the count of five holds
    // only before the logout.
    const std::vector<std::string> lines = LogLinesNewestFirst();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_FALSE(IsPositiveReply(lines[0].c_str())) << lines[0];
    EXPECT_EQ(lines[1], "PASS ****");
    EXPECT_TRUE(IsPositiveReply(lines[2].c_str())) << lines[2];
    EXPECT_EQ(lines[3], "USER pop3-refused");
    EXPECT_TRUE(IsPositiveReply(lines[4].c_str())) << lines[4];
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(wrong), std::string::npos) << line;
}

TEST_F(Pop3ServerTest, WalksUidAuthorSubjectDateAndSize)
{
    CTestMailbox mailbox = server.CreateMailbox("pop3-walk", "walk the line");
    mailbox.Put(kFirst);
    mailbox.Put(kSecond);
    CPop3Session session(g_activityLog, 10);
    Login(session, mailbox);
    const std::vector<Header> headers = WalkMailbox(session);
    ASSERT_EQ(headers.size(), 2u);

    // The walk returns dates converted, not as sent, so the expected value goes through the same
    // ConvertHeaderDate.
    char stamp[kTimeStampSize];
    ConvertHeaderDate(stamp, kDate);
    EXPECT_EQ(headers[0].author, "Ann <ann@example.org>");
    EXPECT_EQ(headers[0].subject, "first");
    EXPECT_EQ(headers[0].date, stamp);
    EXPECT_EQ(headers[1].author, "");
    EXPECT_EQ(headers[1].subject, "second");
    EXPECT_EQ(headers[1].date, "");
    // Dovecot's TOP reply is a bare "+OK"; the size comes from LIST, in octets
    // as sent, with CR LF line ends.
    EXPECT_EQ(headers[0].size, static_cast<int>(kFirst.size()));
    // The 1 taken off is the terminating zero of the array, which is not part of the message.
    EXPECT_EQ(headers[1].size, static_cast<int>(sizeof kSecond - 1));

    EXPECT_FALSE(headers[0].uid.empty());
    EXPECT_NE(headers[0].uid, headers[1].uid);
    // The same uids in the next session: later checks recognise the messages.
    CPop3Session again(g_activityLog, 10);
    // The first session has not logged out yet, so this test also needs a server that lets two
    // sessions into one mailbox at a time.
    Login(again, mailbox);
    const std::vector<Header> later = WalkMailbox(again);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].uid, headers[0].uid);
    EXPECT_EQ(later[1].uid, headers[1].uid);
}

TEST_F(Pop3ServerTest, EncodedFoldedHeadersReachTheRecordsDecoded)
{
    CTestMailbox mailbox = server.CreateMailbox("pop3-encoded", "encoded words");
    mailbox.Put(kEncoded);
    CPop3Session session(g_activityLog, 10);
    Login(session, mailbox);
    CPop3Account account;
    std::strcpy(account.Name, "Dovecot");
    CMessageList messages;
    CCheckProgress check;
    // Starts as false, so the check below shows that ReadMailbox set it.
    bool completed = false;
    ReadMailbox(session, account, messages, check, completed);
    EXPECT_TRUE(completed);
    ASSERT_EQ(messages.GetCount(), 1u);
    const CMessageInfo& record = *MessageAt(messages, 0);
    // The expected text has one byte for each umlaut: C3 BC in the UTF-8 header becomes FC here.
    // The line break between name and address leaves a single space.
    EXPECT_STREQ(record.author, "J\xFCrgen M\xFCller <juergen@example.org>");
    EXPECT_STREQ(record.subject, "Rechnung f\xFCr M\xE4rz");
}

TEST_F(Pop3ServerTest, FetchTextTakesTheBodyAndTruncatesIt)
{
    CTestMailbox mailbox = server.CreateMailbox("pop3-text", "read it all");
    mailbox.Put(kSecond);
    // Put second, so that the wanted message is number 2 and a FetchText that ignored the uid
    // would return the wrong body.
    mailbox.Put(kFirst);
    CPop3Session session(g_activityLog, 10);
    Login(session, mailbox);
    const std::vector<Header> headers = WalkMailbox(session);
    ASSERT_EQ(headers.size(), 2u);
    // Points into headers, which must stay unchanged while the pointer is in use.
    const char* firstUid = headers[1].uid.c_str();

    std::string text;
    ASSERT_EQ(session.FetchText(16384, firstUid, text, 200), 1);
    EXPECT_EQ(text, "The first body.\r\n.A line that starts with a dot.\r\n");

    // The body has more than 40 characters, so it is cut: its first ten characters remain,
    // followed by the marker.
    ASSERT_EQ(session.FetchText(16384, firstUid, text, 40), 1);
    EXPECT_EQ(text, std::string("The first ") + kTruncationMarker);

    // The first argument is the number of body lines asked of the server. With 1 the second line
    // is not sent, and what arrived fits, so no marker is added.
    ASSERT_EQ(session.FetchText(1, firstUid, text, 200), 1);
    EXPECT_EQ(text, "The first body.\r\n");

    EXPECT_EQ(session.FetchText(16384, "no-such-uid", text, 200), 0);
}

TEST_F(Pop3ServerTest, DeleteMessageTakesEffectAtQuit)
{
    CTestMailbox mailbox = server.CreateMailbox("pop3-delete", "gone tomorrow");
    const std::string first = mailbox.Put(kFirst);
    const std::string second = mailbox.Put(kSecond);
    CPop3Session session(g_activityLog, 10);
    Login(session, mailbox);
    const std::vector<Header> headers = WalkMailbox(session);
    ASSERT_EQ(headers.size(), 2u);

    EXPECT_EQ(session.DeleteMessage(headers[0].uid.c_str()), 1);
    // DELE only marks a message; the server still holds both until QUIT, which Logout sends. A
    // session that ends without QUIT deletes nothing.
    EXPECT_EQ(mailbox.Messages(), (std::vector<std::string>{first, second}));
    session.Logout();
    EXPECT_EQ(mailbox.Messages(), std::vector<std::string>{second});

    CPop3Session next(g_activityLog, 10);
    Login(next, mailbox);
    EXPECT_EQ(next.MessageCount(), 1);
    // The uid is no longer in the server's listing, so the call returns 0 and does not throw.
    EXPECT_EQ(next.DeleteMessage(headers[0].uid.c_str()), 0);
}
} // namespace
