// The IMAP4 session against scripted servers: conversations written as data,
// played by a byte stream without a socket.
#include "protocols/ImapSession.h"

#include "protocols/MessageException.h"
#include "tests/core/Dialogue.h"
#include "tests/core/DialogueStream.h"
#include "tests/core/MailboxWalk.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
// clang-format off
const std::vector<std::string> kLogin = {
    "S: * OK IMAP4rev1 ready",
    "C: A0001 LOGIN \"alice\" \"secret\"",   "S: A0001 OK LOGIN completed",
    "C: A0002 SELECT INBOX",                 "S: * 2 EXISTS",
                                             "S: * FLAGS (\\Seen \\Deleted)",
                                             "S: A0002 OK [READ-WRITE] SELECT completed",
};
// clang-format on

// A session on a dialogue, logged in as alice by Login.
class CScriptedImap
{
  public:
    // A test that looks at the log passes its own; the others share quietLog.
    explicit CScriptedImap(const std::vector<std::string>& lines, CLogSink& log = quietLog)
        : dialogue(lines), session(log, 1)
    {
    }

    // Logs in over a stream that plays the dialogue and notes in sent what the client writes, so
    // no network is involved. A script therefore has to begin with the server's greeting.
    void Login(const char* user = "alice", const char* password = "secret")
    {
        session.LoginOn(std::make_unique<CMailSocket>(std::make_unique<CDialogueStream>(dialogue, sent)),
                        user, password);
    }

    // What the client sent over the whole conversation, after logging out.
    std::string ClientText()
    {
        // A session that is broken or cut off may fail to log out. The socket exception is dropped
        // here because the tests want the text sent up to then; an exception of another type still
        // fails the test.
        try
        {
            session.Logout();
        }
        catch (const CSocketException&)
        {
        }
        return sent;
    }

    static CRecordingLog quietLog;
    CDialogue dialogue;
    std::string sent;
    // Declared last and so destroyed first: its stream refers to dialogue and sent, which have to
    // outlive it.
    CImapSession session;
};

CRecordingLog CScriptedImap::quietLog;

// Puts the parts after the usual login. That login uses up the tags A0001 and A0002, so the first
// command of a part carries A0003, unless the test sets nextTag itself.
std::vector<std::string> WithLogin(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines = kLogin;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

TEST(ImapLoginTest, LogsTheTrafficWithThePasswordMasked)
{
    CRecordingLog log;
    CScriptedImap imap(WithLogin({{"C: A0003 CLOSE", "S: A0003 OK CLOSE completed"}}), log);
    imap.session.logTraffic = 1;
    imap.Login();
    EXPECT_EQ(imap.session.MessageCount(), 2);
    // What goes to the server still holds the real password; the masking concerns the log alone.
    EXPECT_EQ(imap.ClientText(), imap.dialogue.clientText);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"* OK IMAP4rev1 ready", "A0001 LOGIN alice ******",
                                                   "A0001 OK LOGIN completed", "A0002 SELECT INBOX",
                                                   "* 2 EXISTS", "* FLAGS (\\Seen \\Deleted)",
                                                   "A0002 OK [READ-WRITE] SELECT completed", "A0003 CLOSE",
                                                   "A0003 OK CLOSE completed"}));
}

// Servers may send untagged data before any completion; a long one too.
TEST(ImapLoginTest, PassesOverUntaggedLinesBeforeTheCompletion)
{
    // The line is over 600 characters long and must be read to its end, or its rest would be taken
    // for the server's next reply.
    const std::string longCapability = "S: * CAPABILITY IMAP4rev1 " + std::string(600, 'X');
    // Both 0 RECENT and 7 EXISTS carry a number, but the message count is the one before EXISTS.
    CScriptedImap imap({"S: * OK ready", "C: A0001 LOGIN \"alice\" \"secret\"", longCapability,
                        "S: A0001 OK LOGIN completed", "C: A0002 SELECT INBOX", "S: * 0 RECENT",
                        "S: * 7 EXISTS", "S: A0002 OK done"});
    imap.Login();
    EXPECT_EQ(imap.session.MessageCount(), 7);
}

// The user has an 8-bit character and goes as a literal of 3 bytes, sent only after the server's
// "+". The password needs no literal, so it follows on the same line in quotes, with its quote and
// backslash escaped. The SELECT answer without an EXISTS line does not make the login fail.
TEST(ImapLoginTest, QuotesTheArgumentsAndSends8BitOnesAsLiterals)
{
    CScriptedImap imap({"S: * OK ready", "C: A0001 LOGIN {3}", "S: + go on", "C: Zo\xeb \"a b\\\"c\\\\d\"",
                        "S: A0001 OK LOGIN completed", "C: A0002 SELECT INBOX", "S: A0002 OK done"});
    imap.Login("Zo\xeb", "a b\"c\\d");
    EXPECT_EQ(imap.sent, imap.dialogue.clientText);
}

struct CRefusal
{
    const char* name;
    // The whole conversation, greeting included, as these cases do not use kLogin.
    std::vector<std::string> lines;
    const char* user;
};

class ImapRefusedLoginTest : public testing::TestWithParam<CRefusal>
{
};

// Different refusals end in the same error code. Comparing the sent text shows as well that the
// client stopped where the script stops, for example without a SELECT after a failed LOGIN.
TEST_P(ImapRefusedLoginTest, ThrowsTheLoginError)
{
    CScriptedImap imap(GetParam().lines);
    const auto failure = ExceptionOf<CMessageException>([&] { imap.Login(GetParam().user); });
    EXPECT_EQ(failure.code, Imap4LoginError);
    EXPECT_EQ(imap.sent, imap.dialogue.clientText);
}

// After a BYE greeting the client sends nothing. A line break in the user name would end the LOGIN
// line and turn the rest into a command of its own, so that login fails before a byte is sent.
// When the server answers a literal mark with BAD instead of "+", the bytes of the name stay
// unsent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImapRefusedLoginTest,
    testing::Values(
        CRefusal{"WrongPassword",
                 {"S: * OK ready", "C: A0001 LOGIN \"alice\" \"secret\"",
                  "S: A0001 NO [AUTHENTICATIONFAILED] Authentication failed."},
                 "alice"},
        CRefusal{"GreetingBye", {"S: * BYE too busy"}, "alice"},
        CRefusal{"LineBreakInUser", {"S: * OK ready"}, "alice\r\nA0002 DELETE INBOX"},
        CRefusal{"LiteralRefused", {"S: * OK ready", "C: A0001 LOGIN {1}", "S: A0001 BAD no"}, "\xe9"}),
    CaseName());

// Each message takes three commands: header, UID and size. A literal's length counts the line
// breaks: 29 for the From line, 16 for the Subject line and 2 for the empty one make 47. Unasked
// lines are mixed in: 3 EXISTS and 1 EXPUNGE must not change how far the walk goes, and the
// response for message 2 in answer to a question about message 1 must be read over with its 10
// bytes.
const std::vector<std::string> kWalk = {
    // clang-format off
    "C: A0003 FETCH 1 RFC822.HEADER", "S: * 1 FETCH (RFC822.HEADER {47}",
                                      "S: From: Ann <ann@example.org>",
                                      "S: Subject: first",
                                      "S: ",
                                      "S: )",
                                      "S: * 3 EXISTS",
                                      "S: A0003 OK FETCH completed",
    "C: A0004 FETCH 1 UID",           "S: * 2 FETCH (FLAGS (\\Seen) RFC822.HEADER {10}",
                                      "S: Subject:",
                                      "S: )",
                                      "S: * 1 FETCH (UID 17)",
                                      "S: A0004 OK FETCH completed",
    "C: A0005 FETCH 1 RFC822.SIZE",   "S: * 1 FETCH (RFC822.SIZE 420)",
                                      "S: A0005 OK FETCH completed",
    "C: A0006 FETCH 2 RFC822.HEADER", "S: * 2 FETCH (RFC822.HEADER {2}",
                                      "S: ",
                                      "S: )",
                                      "S: A0006 OK FETCH completed",
    "C: A0007 FETCH 2 UID",           "S: * 1 EXPUNGE",
                                      "S: * 2 FETCH (UID 18)",
                                      "S: A0007 OK FETCH completed",
    "C: A0008 FETCH 2 RFC822.SIZE",   "S: * 2 FETCH (RFC822.SIZE 2)",
                                      "S: A0008 OK FETCH completed",
    // clang-format on
};

// The second message has an empty header, so author, subject and date get their defaults; the
// first one lacks just the date.
TEST(ImapWalkTest, ReadsEachMessageAndFillsTheDefaults)
{
    CScriptedImap imap(WithLogin({kWalk}));
    imap.Login();
    std::vector<std::string> seen;
    int start = 1;
    char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
    int size = -1;
    // The third call ends the walk without a command, since the server reported two messages at
    // the login. The comparison of the sent text below would show a fourth header request.
    while (imap.session.FetchNextHeader(&start, uid, author, subject, date, &size))
        seen.push_back(std::string(uid) + "|" + author + "|" + subject + "|" + date + "|" +
                       std::to_string(size));
    EXPECT_EQ(seen, (std::vector<std::string>{"17|Ann <ann@example.org>|first|0000/00/00 00:00:00|420",
                                              "18|Unknown|None|0000/00/00 00:00:00|2"}));
    EXPECT_EQ(imap.sent, imap.dialogue.clientText);
}

// The header is read like a POP3 one: folded lines joined, encoded words
// decoded into the ANSI code page.
TEST(ImapWalkTest, UnfoldsAndDecodesTheHeaderFields)
{
    // The 61 bytes are 32 for the first line, 27 for the folded one and 2 for the empty line. The
    // blank that folds the line stands between two encoded words and is dropped, so the two words
    // join without a gap.
    CScriptedImap imap(WithLogin({{
        // clang-format off
        "C: A0003 FETCH 1 RFC822.HEADER", "S: * 1 FETCH (RFC822.HEADER {61}",
                                          "S: Subject: =?UTF-8?Q?Caf=C3=A9?=",
                                          "S:  =?UTF-8?B?bsOkY2hzdGVy?=",
                                          "S: ",
                                          "S: )",
                                          "S: A0003 OK FETCH completed",
        "C: A0004 FETCH 1 UID",           "S: * 1 FETCH (UID 17)",
                                          "S: A0004 OK FETCH completed",
        "C: A0005 FETCH 1 RFC822.SIZE",   "S: * 1 FETCH (RFC822.SIZE 61)",
                                          "S: A0005 OK FETCH completed",
        // clang-format on
    }}));
    imap.Login();
    int start = 1;
    char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
    int size = 0;
    ASSERT_TRUE(imap.session.FetchNextHeader(&start, uid, author, subject, date, &size));
    // The two UTF-8 bytes C3 A9 have become the one byte e9. The literal is split because the c of
    // "chster" would otherwise be read as another digit of the escape before it.
    EXPECT_STREQ(subject, "Caf\xe9n\xe4"
                          "chster");
}

// A NO is a complete answer, so client and server stay in step. The call throws, but the next
// command goes out as A0004 and gets its reply.
TEST(ImapWalkTest, ARefusedFetchThrowsAndLeavesTheSessionUsable)
{
    CScriptedImap imap(WithLogin(
        {{"C: A0003 FETCH 1 RFC822.HEADER", "S: A0003 NO gone"}, {"C: A0004 CLOSE", "S: A0004 OK"}}));
    imap.Login();
    int start = 1;
    char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
    int size = 0;
    const auto failure = ExceptionOf<CMessageException>(
        [&] { imap.session.FetchNextHeader(&start, uid, author, subject, date, &size); });
    EXPECT_EQ(failure.code, GeneralImap4Error);
    EXPECT_FALSE(imap.session.IsBroken());
    EXPECT_EQ(imap.ClientText(), imap.dialogue.clientText);
}

// The status word decides, never the text after it.
TEST(ImapFlagsTest, FindsTheMessageByItsUidWhateverTheCompletionSays)
{
    // In the first exchange the response for UID 16 says seen and must not answer for 17. In the
    // second the flags come before the UID. In the third no response names UID 19, and the OK
    // alone does not make it unread.
    CScriptedImap imap(
        WithLogin({{"C: A0003 UID FETCH 17 FLAGS", "S: * 1 FETCH (UID 16 FLAGS (\\Seen))",
                    "S: * 2 FETCH (UID 17 FLAGS ())", "S: A0003 OK Completed"},
                   {"C: A0004 UID FETCH 18 FLAGS", "S: * 3 FETCH (FLAGS (\\Answered \\SEEN) UID 18)",
                    "S: A0004 OK Completed"},
                   {"C: A0005 UID FETCH 19 FLAGS", "S: A0005 OK nothing"}}));
    imap.Login();
    EXPECT_EQ(imap.session.IsUnread("17"), 1);
    EXPECT_EQ(imap.session.IsUnread("18"), 0);
    EXPECT_EQ(imap.session.IsUnread("19"), 0);
    // Answered with 0 without asking the server: the script has no command for it, and the sent
    // text is compared below.
    EXPECT_EQ(imap.session.IsUnread("not a uid"), 0);
    EXPECT_EQ(imap.sent, imap.dialogue.clientText);
}

// What FetchText and DeleteMessage do first: they look the message up by its UID, which also tells
// whether it is unread.
const std::vector<std::string> kUnreadLookup = {"C: A0003 UID FETCH 17 FLAGS",
                                                "S: * 2 FETCH (UID 17 FLAGS ())", "S: A0003 OK done"};
// Fetching RFC822.TEXT sets the Seen flag on the server, so for a message that was unread the
// session takes it off again.
const std::vector<std::string> kRestore = {"C: A0005 UID STORE 17 -FLAGS.SILENT (\\Seen)",
                                           "S: A0005 OK done"};

struct CTextCase
{
    const char* name;
    std::vector<std::string> response; // to A0004 UID FETCH 17 RFC822.TEXT
    int maxLines;
    int size;
    // What FetchText returns: 1 for a text, even an empty one, and 0 when the server gave none.
    int result;
    std::string text;
};

class ImapTextTest : public testing::TestWithParam<CTextCase>
{
};

// After each text the session must still be in step: CLOSE gets its answer.
TEST_P(ImapTextTest, CollectsTheLiteralAndRestoresTheUnreadFlag)
{
    // The tags fix the order: lookup A0003, text A0004, restoring the flag A0005 and CLOSE A0006.
    // The flag is restored in each case, including those where the fetch was refused or brought no
    // value.
    std::vector<std::string> fetch = {"C: A0004 UID FETCH 17 RFC822.TEXT"};
    fetch.insert(fetch.end(), GetParam().response.begin(), GetParam().response.end());
    CScriptedImap imap(WithLogin({kUnreadLookup, fetch, kRestore, {"C: A0006 CLOSE", "S: A0006 OK"}}));
    imap.Login();
    std::string text;
    EXPECT_EQ(imap.session.FetchText(GetParam().maxLines, "17", text, GetParam().size), GetParam().result);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(imap.ClientText(), imap.dialogue.clientText);
}

// Longer than the 512 characters of one piece, so the text has to be joined from pieces without a
// line break between them.
const std::string kLongLine(600, 'x');

// In BeyondTheLineCount the 13 bytes are three lines of 5, 5 and 3. The third is past the limit of
// 2, but it must still be read from the stream before the completion can be found. In
// UnsolicitedLinesAround the first literal belongs to another message and is skipped, so the text
// is "def" and not "abc". A quoted value gets a line break added at its end. Zero length and NIL
// are valid empty texts, whereas a response without a value counts as a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImapTextTest,
    testing::Values(
        CTextCase{"Whole",
                  {"S: * 2 FETCH (UID 17 RFC822.TEXT {10}", "S: one", "S: two", "S: )", "S: A0004 OK done"},
                  100,
                  100,
                  1,
                  "one\r\ntwo\r\n"},
        CTextCase{
            "BeyondTheLineCount",
            {"S: * 2 FETCH (UID 17 RFC822.TEXT {13}", "S: one", "S: two", "S: 3", "S: )", "S: A0004 OK done"},
            2,
            100,
            1,
            "one\r\ntwo\r\n\r\n----message truncated----\r\n"},
        CTextCase{"LongerThanAReplyLine",
                  {"S: * 2 FETCH (UID 17 RFC822.TEXT {607}", "S: " + kLongLine, "S: end", "S: )",
                   "S: A0004 OK done"},
                  100,
                  2000,
                  1,
                  kLongLine + "\r\nend\r\n"},
        CTextCase{"UnsolicitedLinesAround",
                  {"S: * 1 FETCH (FLAGS (\\Seen) RFC822.TEXT {5}", "S: abc", "S: )", "S: * 4 EXISTS",
                   "S: * 2 FETCH (UID 17 RFC822.TEXT {5}", "S: def", "S: )", "S: * 1 EXPUNGE",
                   "S: A0004 OK done"},
                  100,
                  100,
                  1,
                  "def\r\n"},
        CTextCase{"ZeroLength",
                  {"S: * 2 FETCH (UID 17 RFC822.TEXT {0}", "S: )", "S: A0004 OK done"},
                  100,
                  100,
                  1,
                  ""},
        CTextCase{"Nil", {"S: * 2 FETCH (UID 17 RFC822.TEXT NIL)", "S: A0004 OK done"}, 100, 100, 1, ""},
        CTextCase{"Quoted",
                  {"S: * 2 FETCH (UID 17 RFC822.TEXT \"a \\\"b\\\"\")", "S: A0004 OK done"},
                  100,
                  100,
                  1,
                  "a \"b\"\r\n"},
        CTextCase{"NoValue", {"S: * 2 FETCH (UID 17 RFC822.TEXT)", "S: A0004 OK done"}, 100, 100, 0, ""},
        CTextCase{"Refused", {"S: A0004 NO no such thing"}, 100, 100, 0, ""}),
    CaseName());

struct CBrokenCase
{
    const char* name;
    std::vector<std::string> response; // to A0004 UID FETCH 17 RFC822.TEXT
    // True if the stream fails, which throws CSocketException; false if the reply itself makes no
    // sense, which throws CMessageException.
    bool socketFailure;
};

class ImapBrokenTextTest : public testing::TestWithParam<CBrokenCase>
{
};

// The session cannot tell where the response ends: it breaks, and every later
// call throws at once.
TEST_P(ImapBrokenTextTest, BreaksTheSession)
{
    // The script ends with the response: no STORE and no CLOSE follow. So the comparison of the
    // client's text also shows that a broken session sends nothing more, not even to restore the
    // flag or to log out.
    std::vector<std::string> fetch = {"C: A0004 UID FETCH 17 RFC822.TEXT"};
    fetch.insert(fetch.end(), GetParam().response.begin(), GetParam().response.end());
    CScriptedImap imap(WithLogin({kUnreadLookup, fetch}));
    imap.Login();
    std::string text;
    if (GetParam().socketFailure)
        ExceptionOf<CSocketException>([&] { imap.session.FetchText(100, "17", text, 100); });
    else
        EXPECT_EQ(ExceptionOf<CMessageException>([&] { imap.session.FetchText(100, "17", text, 100); }).code,
                  GeneralImap4Error);
    EXPECT_TRUE(imap.session.IsBroken());
    EXPECT_EQ(imap.ClientText(), imap.dialogue.clientText);
}

// LiteralTooLong announces 50 bytes, so the closing parenthesis and the completion are swallowed
// as text, and the stream ends before the count is full. LiteralTooShort takes the 3 bytes of
// "one" and then meets more text where the response should go on. The huge length is refused at
// the mark itself. A completion for A0003 while A0004 is waiting means that the replies no longer
// belong to the commands.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImapBrokenTextTest,
    testing::Values(
        CBrokenCase{"LiteralTooLong",
                    {"S: * 2 FETCH (UID 17 RFC822.TEXT {50}", "S: one", "S: )", "S: A0004 OK"},
                    true},
        CBrokenCase{"LiteralTooShort",
                    {"S: * 2 FETCH (UID 17 RFC822.TEXT {3}", "S: one", "S: two", "S: )", "S: A0004 OK"},
                    false},
        CBrokenCase{"LiteralHuge", {"S: * 2 FETCH (UID 17 RFC822.TEXT {99999999999}", "S: one"}, false},
        CBrokenCase{"DroppedInsideTheLiteral", {"S: * 2 FETCH (UID 17 RFC822.TEXT {40}", "S: one"}, true},
        CBrokenCase{"CompletionOfAnotherTag", {"S: A0003 OK late"}, false}),
    CaseName());

// The lookup comes before the STORE. UID 18 is not found, so the result is 0 and no STORE goes
// out, which the script shows by going straight on to CLOSE.
TEST(ImapDeleteTest, MarksTheMessageDeletedAndClosesTheMailbox)
{
    CScriptedImap imap(WithLogin({kUnreadLookup,
                                  {"C: A0004 UID STORE 17 +FLAGS (\\Deleted)",
                                   "S: * 2 FETCH (FLAGS (\\Deleted) UID 17)", "S: A0004 OK STORE completed"},
                                  {"C: A0005 UID FETCH 18 FLAGS", "S: A0005 OK done"},
                                  {"C: A0006 CLOSE", "S: A0006 OK CLOSE completed"}}));
    imap.Login();
    EXPECT_EQ(imap.session.DeleteMessage("17"), 1);
    EXPECT_EQ(imap.session.DeleteMessage("18"), 0);
    EXPECT_EQ(imap.ClientText(), imap.dialogue.clientText);
}

TEST(ImapTagTest, TheTagAfterA0999IsA0001)
{
    CScriptedImap imap(WithLogin({{"C: A0999 UID FETCH 17 FLAGS", "S: A0999 OK done"},
                                  {"C: A0001 UID FETCH 17 FLAGS", "S: a0001 ok done"}}));
    imap.Login();
    // Set by hand to reach the end of the range without sending hundreds of commands.
    imap.session.nextTag = 999;
    EXPECT_EQ(imap.session.IsUnread("17"), 0);
    EXPECT_EQ(imap.session.lastTag, 999);
    // The server answers this one with "a0001 ok" in small letters, which must complete the
    // command all the same.
    EXPECT_EQ(imap.session.IsUnread("17"), 0);
    EXPECT_EQ(imap.session.lastTag, 1);
    EXPECT_FALSE(imap.session.IsBroken());
}
// A walk that knows some messages of an INBOX whose UIDVALIDITY is 200, up to
// its end or its failure: the headers handed out before, with IsUnread's
// answer for each, and the failure's text ("" for none).
struct CListedImapHeader
{
    std::string uid;
    std::string author;
    std::string subject;
    int size;
    // What IsUnread answered at the moment the walk handed this header out.
    int unread;
    bool operator==(const CListedImapHeader& other) const
    {
        return uid == other.uid && author == other.author && subject == other.subject && size == other.size &&
               unread == other.unread;
    }
};

// Lets GoogleTest print the fields when a comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const CListedImapHeader& header)
{
    return out << "{" << header.uid << " | " << header.author << " | " << header.subject << " | "
               << header.size << " | unread " << header.unread << "}";
}

struct ListedImapCase
{
    const char* name;
    // The UIDs that the caller already has, so that their headers need not be fetched.
    std::set<std::string> known;
    // The UIDVALIDITY under which the known UIDs were stored. They mean something only while the
    // server still reports the same one, here 200.
    const char* generation;
    std::vector<std::string> exchange; // after SELECT
    std::vector<CListedImapHeader> headers;
    const char* failure;
};

// clang-format off
const std::vector<std::string> kSelectThree = {
    "S: * OK IMAP4rev1 ready",
    "C: A0001 LOGIN \"alice\" \"secret\"",   "S: A0001 OK LOGIN completed",
    "C: A0002 SELECT INBOX",                 "S: * 3 EXISTS",
                                             "S: * OK [UIDVALIDITY 200] UIDs valid",
                                             "S: A0002 OK [READ-WRITE] SELECT completed",
};
// One command lists the UIDs and flags of the whole mailbox: 17 is read, 18 and 19 are unread. In
// the last response the flags come first, so the order of the items must not matter.
const std::vector<std::string> kThreeUids = {
    "C: A0003 UID FETCH 1:* (UID FLAGS)",    "S: * 1 FETCH (UID 17 FLAGS (\\Seen))",
                                             "S: * 2 FETCH (UID 18 FLAGS ())",
                                             "S: * 3 FETCH (FLAGS (\\Recent) UID 19)",
                                             "S: A0003 OK FETCH completed",
};
// PEEK keeps the server from marking the messages as read, so no flag has to be restored after it.
const std::string kFetchHeaders = " (RFC822.SIZE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])";
// The 26 bytes are "From: Ann" with 11, "Subject: Hi" with 13 and the empty line with 2, line
// breaks included.
const std::string kHeadersOf19 = "S: * 3 FETCH (UID 19 RFC822.SIZE 420 BODY[HEADER.FIELDS (FROM SUBJECT DATE)] {26}";
// Carries A0005 and so fits the cases with two commands between SELECT and CLOSE.
const std::vector<std::string> kClose = {"C: A0005 CLOSE", "S: A0005 OK CLOSE completed"};

// Read or known messages are handed out with empty fields and size 0, as 17 and 18 in the first
// case. With the stored generation 100 against 200 nothing counts as known, so 18 is fetched too,
// and the neighbours go as the range 18:19. A failure comes only when the walk reaches a message
// without a header, so the ones before it are still handed out. If the server refuses the listing,
// the walk goes by message numbers with three commands each, and IsUnread needs a command of its
// own, A0007.
const ListedImapCase listedImapCases[] = {
    {"FetchesTheUnreadUnknownOnes", {"18"}, "200",
     Joined({kThreeUids, {
      "C: A0004 UID FETCH 19" + kFetchHeaders,
                                             kHeadersOf19, "S: From: Ann", "S: Subject: Hi", "S: ", "S: )",
                                             "S: A0004 OK FETCH completed"}, kClose}),
     {{"17", "", "", 0, 0}, {"18", "", "", 0, 1}, {"19", "Ann", "Hi", 420, 1}}, ""},
    {"ChangedUidValidityKnowsNone", {"18", "19"}, "100",
     Joined({kThreeUids, {
      "C: A0004 UID FETCH 18:19" + kFetchHeaders,
                                             "S: * 2 FETCH (BODY[HEADER.FIELDS (FROM SUBJECT DATE)] \"Subject: eighteen\" UID 18)",
                                             kHeadersOf19, "S: From: Ann", "S: Subject: Hi", "S: ", "S: )",
                                             "S: A0004 OK FETCH completed"}, kClose}),
     {{"17", "", "", 0, 0}, {"18", "Unknown", "eighteen", 0, 1}, {"19", "Ann", "Hi", 420, 1}}, ""},
    {"HeadersRefused", {"18"}, "200",
     Joined({kThreeUids, {
      "C: A0004 UID FETCH 19" + kFetchHeaders, "S: A0004 NO not now"}, kClose}),
     {{"17", "", "", 0, 0}, {"18", "", "", 0, 1}},
     "General IMap4 Error: the server refused to give a message's header: A0004 NO not now"},
    {"DropInTheHeaders", {}, "200",
     Joined({kThreeUids, {
      "C: A0004 UID FETCH 18:19" + kFetchHeaders,
                                             "S: * 2 FETCH (UID 18 RFC822.SIZE 9 BODY[HEADER.FIELDS (FROM SUBJECT DATE)] NIL)",
                                             kHeadersOf19, "S: From: Ann"}}),
     {{"17", "", "", 0, 0}, {"18", "Unknown", "None", 9, 1}}, "Socket Read Error"},
    {"ListingRefusedWalksByNumbers", {"18"}, "200",
     {"C: A0003 UID FETCH 1:* (UID FLAGS)",  "S: A0003 BAD not here",
      "C: A0004 FETCH 1 RFC822.HEADER",      "S: * 1 FETCH (RFC822.HEADER {15}", "S: Subject: one", "S: )",
                                             "S: A0004 OK FETCH completed",
      "C: A0005 FETCH 1 UID",                "S: * 1 FETCH (UID 17)", "S: A0005 OK FETCH completed",
      "C: A0006 FETCH 1 RFC822.SIZE",        "S: * 1 FETCH (RFC822.SIZE 30)", "S: A0006 OK FETCH completed",
      "C: A0007 UID FETCH 17 FLAGS",         "S: * 1 FETCH (UID 17 FLAGS ())", "S: A0007 OK FETCH completed",
      "C: A0008 FETCH 2 RFC822.HEADER",      "S: A0008 NO enough",
      "C: A0009 CLOSE",                      "S: A0009 OK CLOSE completed"},
     {{"17", "Unknown", "one", 30, 1}},
     "General IMap4 Error: the server refused to give a message's header: A0008 NO enough"},
};
// clang-format on

class ListedImapTest : public testing::TestWithParam<ListedImapCase>
{
};

TEST_P(ListedImapTest, FetchesOnlyWhatItDoesNotKnow)
{
    const ListedImapCase& c = GetParam();
    CScriptedImap imap(Joined({kSelectThree, c.exchange}));
    imap.Login();
    CKnownUids known(c.known, c.generation);
    // Set before the walk begins, so that the walk can leave out the headers of known messages.
    imap.session.SetKnownMessages(&known);
    std::vector<CListedImapHeader> headers;
    const std::string failure = WalkUntilFailure(
        imap.session,
        [&](const char* uid, const char* author, const char* subject, const char*, int size) {
            // IsUnread is asked in the middle of the walk. After a listing it answers without a
            // command, as those scripts have none for it, and it must not disturb the headers
            // still to come.
            headers.push_back({uid, author, subject, size, imap.session.IsUnread(uid)});
        });
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(failure, c.failure);
    // Shows that no more was fetched than the script allows: one request too many, or a range
    // written differently, makes the texts differ.
    EXPECT_EQ(imap.ClientText(), imap.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListedImapTest, testing::ValuesIn(listedImapCases), CaseName());
} // namespace
