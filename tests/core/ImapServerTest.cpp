// The IMAP4 session and account against the tests' Dovecot: the read flags as
// the server keeps them, and deletions carried out at CLOSE.
#include "protocols/ImapSession.h"

#include "accounts/ImapAccount.h"
#include "base/TextHelpers.h"
#include "check/CheckRun.h"
#include "check/MessageList.h"
#include "protocols/MessageException.h"
#include "tests/core/MailboxWalk.h"
#include "tests/core/TestMailServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const char kRead[] = "From: Ann <ann@example.org>\r\nSubject: read\r\n\r\nRead before.\r\n";
// Has no From line, which makes the walk fill in "Unknown" as its author.
const char kUnread[] = "Subject: unread\r\n\r\nThe first line.\r\nThe second line.\r\n";

struct Header
{
    std::string uid;
    std::string author;
    std::string subject;
    int size;
};

// Walks a mailbox from message 1 to its end. The position is carried from call to call in start,
// and the buffers are filled anew each time, so each header is copied into strings at once.
std::vector<Header> Walk(CMailbox& mailbox)
{
    std::vector<Header> headers;
    int start = 1;
    char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
    int size = -1;
    while (mailbox.FetchNextHeader(&start, uid, author, subject, date, &size))
        headers.push_back({uid, author, subject, size});
    return headers;
}

class ImapServerTest : public LoopbackTest
{
  protected:
    ImapServerTest() : LoopbackTest(LogTroubleshooting) {}

    void Login(CImapSession& session, const CTestMailbox& mailbox)
    {
        session.Login(server.Host().c_str(), server.ImapPort(), mailbox.User().c_str(),
                      mailbox.Password().c_str());
    }

    CTestMailServer server = CTestMailServer::FromEnvironment();
};

TEST_F(ImapServerTest, WrongPasswordIsRefusedAndLoggedMasked)
{
    const CTestMailbox mailbox = server.CreateMailbox("imap-refused", "the right one");
    CImapSession session(g_activityLog, 10);
    // Without this the commands would not be in the log, and there would be no masking to check.
    session.logTraffic = 1;
    const auto refused = ExceptionOf<CMessageException>(
        [&] {
            session.Login(server.Host().c_str(), server.ImapPort(), mailbox.User().c_str(), "the wrong one");
        });
    EXPECT_EQ(refused.code, Imap4LoginError);
    EXPECT_STREQ(refused.message, "IMap4 Login Error: the server refused the login: \"A0001 NO "
                                  "[AUTHENTICATIONFAILED] Authentication failed.\".");
    const std::vector<std::string> lines = LogLinesNewestFirst();
    ASSERT_GE(lines.size(), 2u);
    // The log is read newest first, so the LOGIN command stands one below the server's refusal.
    EXPECT_EQ(lines[1], "A0001 LOGIN imap-refused ******");
    // "wrong" occurs in the password given but not in the expected texts, so finding it means that
    // the password leaked into the log.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
}

// A password with a blank, a quote and a backslash logs in.
TEST_F(ImapServerTest, WalksSeenAndUnseenMessagesAndKeepsUnreadOnesUnread)
{
    CTestMailbox mailbox = server.CreateMailbox("imap-walk", "a \"quoted\" \\ one");
    const std::string read = mailbox.PutSeen(kRead);
    const std::string unread = mailbox.Put(kUnread);
    CImapSession session(g_activityLog, 10);
    Login(session, mailbox);
    ASSERT_EQ(session.MessageCount(), 2);
    const std::vector<Header> headers = Walk(session);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].author, "Ann <ann@example.org>");
    EXPECT_EQ(headers[0].subject, "read");
    // sizeof counts the closing null character, which the server never got.
    EXPECT_EQ(headers[0].size, static_cast<int>(sizeof kRead - 1));
    EXPECT_EQ(headers[1].author, "Unknown");
    EXPECT_EQ(headers[1].subject, "unread");
    EXPECT_NE(headers[0].uid, headers[1].uid);
    EXPECT_EQ(session.IsUnread(headers[0].uid.c_str()), 0);
    EXPECT_EQ(session.IsUnread(headers[1].uid.c_str()), 1);

    std::string text;
    ASSERT_EQ(session.FetchText(16384, headers[1].uid.c_str(), text, headers[1].size + 1), 1);
    EXPECT_EQ(text, "The first line.\r\nThe second line.\r\n");
    // The first argument limits the number of lines. With a limit of 1 the second line is replaced
    // by an empty line and the truncation mark.
    ASSERT_EQ(session.FetchText(1, headers[1].uid.c_str(), text, headers[1].size + 1), 1);
    EXPECT_EQ(text, "The first line.\r\n\r\n----message truncated----\r\n");
    // Fetching a text makes the server mark the message as read, so the session has to take that
    // mark back after both fetches.
    EXPECT_EQ(session.IsUnread(headers[1].uid.c_str()), 1);
    session.Logout();
    // Asks the server's own store after the logout, not the session. The letter S stands for seen:
    // it must be missing from the unread message and still be there on the read one.
    EXPECT_EQ(mailbox.Flags(unread).find('S'), std::string::npos) << mailbox.Flags(unread);
    EXPECT_NE(mailbox.Flags(read).find('S'), std::string::npos);
}

// The check that fetches only what is new leaves the list of one that fetches
// every message, and a later check asks the header of the new message alone.
TEST_F(ImapServerTest, LaterCheckFetchesTheHeaderOfTheNewMessageOnly)
{
    CTestMailbox mailbox = server.CreateMailbox("imap-known", "known ones");
    mailbox.Put(kUnread);
    mailbox.PutSeen(kRead);
    mailbox.Put(kRead);
    CImapAccount account;
    std::strcpy(account.Name, "Dovecot");
    CMessageList everyMessageList, onlyNewList;
    // Runs one whole check with a new session, as a later check of the program would. The log is
    // emptied first, so that headerFetches sees the commands of the last check alone. The check
    // time is fixed, which keeps it from making the two lists differ.
    const auto check = [&](CMessageList& messages, bool fetchEveryMessage)
    {
        g_activityLog.Clear();
        CImapSession session(g_activityLog, 10);
        session.logTraffic = 1;
        Login(session, mailbox);
        CEveryMessageWalk everyMessage(session);
        CCheckProgress progress;
        std::strcpy(progress.checkTime, "2026/12/24 12:00:00");
        bool completed = false;
        // Both walks use the same session; the wrapper makes the check fetch each message,
        // whatever the list already knows.
        ReadMailbox(fetchEveryMessage ? static_cast<CMailbox&>(everyMessage) : session, account, messages,
                    progress, completed);
        EXPECT_TRUE(completed);
    };
    // Picks the client's commands by leaving out the server's lines, which start with "* ".
    // Inserting at the front turns the newest-first log into the order of sending. The tag is cut
    // off, so "A0004 UID FETCH 4" becomes "UID FETCH 4" and the tests do not depend on the count
    // of commands before it.
    const auto headerFetches = []
    {
        std::vector<std::string> commands;
        for (const std::string& line : LogLinesNewestFirst())
        {
            if (line.find("HEADER") != std::string::npos && line.rfind("* ", 0) != 0)
                commands.insert(commands.begin(), line.substr(line.find(' ') + 1));
        }
        return commands;
    };
    check(everyMessageList, true);
    check(onlyNewList, false);
    // The mailbox holds UIDs 1 to 3, and 2 was put there as read. So the list is still empty, yet
    // only 1 and 3 are asked for, in one command.
    EXPECT_EQ(headerFetches(), std::vector<std::string>{"UID FETCH 1,3 (RFC822.SIZE BODY.PEEK[HEADER.FIELDS "
                                                        "(FROM SUBJECT DATE)])"});
    EXPECT_EQ(RecordsText(onlyNewList), RecordsText(everyMessageList));
    mailbox.Put(kUnread);
    check(everyMessageList, true);
    check(onlyNewList, false);
    // 1 and 3 are now known from the list and 2 is read, which leaves the new message 4.
    EXPECT_EQ(headerFetches(), std::vector<std::string>{
                                   "UID FETCH 4 (RFC822.SIZE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])"});
    EXPECT_EQ(RecordsText(onlyNewList), RecordsText(everyMessageList));
    // Four messages lie in the mailbox; the read one is not in the list.
    EXPECT_EQ(onlyNewList.GetCount(), 3u);
}

TEST_F(ImapServerTest, DeleteTakesEffectAtClose)
{
    CTestMailbox mailbox = server.CreateMailbox("imap-delete", "delete me");
    mailbox.Put(kRead);
    const std::string kept = mailbox.Put(kUnread);
    CImapSession session(g_activityLog, 10);
    Login(session, mailbox);
    const std::vector<Header> headers = Walk(session);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(session.DeleteMessage(headers[0].uid.c_str()), 1);
    // DeleteMessage only marks the message, so the store still holds both. The logout closes the
    // mailbox, and that removes the marked one.
    EXPECT_EQ(mailbox.Messages().size(), 2u);
    session.Logout();
    EXPECT_EQ(mailbox.Messages(), std::vector<std::string>{kept});
}

// A message read in another client is no longer unread; a session held over
// walks the messages of its login.
TEST_F(ImapServerTest, AccountThatStaysLoggedOnKeepsTheCountOfItsLogin)
{
    CTestMailbox mailbox = server.CreateMailbox("imap-account", "stay with me");
    mailbox.Put(kUnread);
    CImapAccount account;
    CopyText(account.MailServer, server.Host().c_str(), sizeof account.MailServer);
    account.Port = server.ImapPort();
    CopyText(account.Profile, mailbox.User().c_str(), sizeof account.Profile);
    CopyText(account.MailPassword, mailbox.Password().c_str(), sizeof account.MailPassword);
    // With this set CloseMailbox keeps the session, and the next OpenMailbox hands out the same
    // mailbox object.
    account.StayLoggedOn = 1;
    ASSERT_EQ(account.Initialise(), 1);
    CMailbox* opened = account.OpenMailbox(nullptr, 0);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Walk(*opened).size(), 1u);
    account.CloseMailbox();
    mailbox.Put(kRead);
    EXPECT_EQ(account.OpenMailbox(nullptr, 0), opened);
    // The second message came after the login. The walk goes by the number of messages that the
    // server reported then, so it still finds one.
    EXPECT_EQ(Walk(*opened).size(), 1u);
    account.Shutdown();
    // With the held session gone, the next OpenMailbox must log in again and meets the changed
    // password.
    EXPECT_EQ(account.session, nullptr);

    CopyText(account.MailPassword, "wrong", sizeof account.MailPassword);
    account.Initialise();
    // Where the session throws on a refused login, the account returns null and writes the reason
    // to the log.
    EXPECT_EQ(account.OpenMailbox(nullptr, 0), nullptr);
    EXPECT_EQ(LogLinesNewestFirst().front(), "IMap4 Login Error: the server refused the login: \"A0001 NO "
                                             "[AUTHENTICATIONFAILED] Authentication failed.\".");
    account.Shutdown();
}
} // namespace
