/*
 * Runs the POP3 client session against scripted conversations on the loopback interface. A
 * dialogue lists what client and server say in turn; the scripted server plays its side, and the
 * test compares the session's results, exceptions and log lines with the expected ones. At the end
 * most tests compare the text the client sent with the client side of the script, so a missing,
 * extra or reordered command fails them. CScriptedPop3 holds dialogue, server and session
 * together: a test calls Login, then the operation, then ClientText, which logs out first so that
 * QUIT is part of the comparison. Tables of cases feed the parameterised tests.
 */
#include "protocols/Pop3Session.h"

#include "base/ActivityLog.h"
#include "protocols/HeaderDate.h"
#include "protocols/MessageException.h"
#include "protocols/Pop3Replies.h"
#include "tests/core/Dialogue.h"
#include "tests/core/DialogueStream.h"
#include "tests/core/MailboxWalk.h"
#include "tests/core/Pop3Dialogue.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Ending = CScriptedServer::Ending;

// An activity log that takes every line.
class Pop3Test : public LoopbackTest
{
  protected:
    Pop3Test() : LoopbackTest(LogTroubleshooting) {}
};

// A session logged in as alice on a scripted server that holds the dialogue
// (from its greeting on). The session waits timeoutSecs for each answer and
// writes to log.
class CScriptedPop3
{
  public:
    // The server gets its side of the dialogue here, but the session does not connect before
    // Login. The log is kept for the session's life, so a log passed in must be declared before
    // this object.
    explicit CScriptedPop3(const std::vector<std::string>& lines, Ending ending = Ending::Record,
                           unsigned timeoutSecs = 10, CLogSink& log = g_activityLog)
        : dialogue(lines), server(dialogue.serverChunks, ending), session(log, timeoutSecs)
    {
    }

    void Login(const char* user = "alice", const char* password = "secret")
    {
        session.Login("127.0.0.1", server.Port(), user, password);
    }

    // Logs out, ignoring a server that has gone, and returns what the client
    // sent over the whole conversation.
    std::string ClientText()
    {
        // Where the script ends in a hangup, the logout may meet a dead connection, and that is no
        // failure of the test. Only socket errors are swallowed; any other exception reaches the
        // test.
        try
        {
            session.Logout();
        }
        catch (const CSocketException&)
        {
        }
        return server.Received();
    }

    // The order of these three members matters. The server is built from the dialogue's chunks, so
    // the dialogue comes first; the session comes last and is therefore destroyed first, while the
    // server it may still send QUIT to exists.
    CDialogue dialogue;
    CScriptedServer server;
    CPop3Session session;
};

using LoginTest = Pop3Test;

// Into the log the session was given, and no other.
TEST_F(LoginTest, LogsTheTrafficWithThePasswordMasked)
{
    CRecordingLog log;
    CScriptedPop3 pop3(Joined({kLogin, kQuit}), Ending::Record, 10, log);
    pop3.session.logTraffic = 1;
    pop3.Login();
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
    // In the order of the conversation, oldest first, unlike LogLinesNewestFirst. The QUIT
    // exchange is included because ClientText has already logged out.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"+OK POP3 server ready", "USER alice", "+OK", "PASS ****",
                                                   "+OK maildrop ready", "QUIT", "+OK bye"}));
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{});
}

// logTraffic keeps its initial value here. The fixture's log takes every line, so an empty log
// shows that the session wrote nothing, not that a log level held lines back.
TEST_F(LoginTest, LogsNothingUnlessAsked)
{
    CScriptedPop3 pop3(Joined({kLogin, kQuit}));
    pop3.Login();
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{});
}

// A login that the server turns down at the greeting, at USER or at PASS. The dialogue is the
// whole conversation, greeting and QUIT included, and stops short of any command that must not
// follow the refusal: after a refused USER there is no PASS in it.
struct RefusedLoginCase
{
    const char* name;
    std::vector<std::string> dialogue;
    Ending ending;
    // Newest first, up to the refusal; the QUIT exchange comes later and is not listed.
    std::vector<std::string> logLines;
    const char* message;
};

// clang-format off
const RefusedLoginCase refusedLoginCases[] = {
    {"WrongPassword",
     {"S: +OK POP3 server ready",
      "C: USER alice",      "S: +OK",
      "C: PASS secret",     "S: -ERR invalid password",
      "C: QUIT",            "S: +OK bye"},
     Ending::Record,
     {"-ERR invalid password", "PASS ****", "+OK", "USER alice", "+OK POP3 server ready"},
     "POP3 Login Error: the server refused the password: \"-ERR invalid password\"."},
    {"PasswordEchoedInTheRefusalIsMasked",
     {"S: +OK POP3 server ready",
      "C: USER alice",      "S: +OK",
      "C: PASS secret",     "S: -ERR secret is wrong\tfor alice, secret!",
      "C: QUIT",            "S: +OK bye"},
     Ending::Record,
     {"-ERR secret is wrong for alice, secret!", "PASS ****", "+OK", "USER alice", "+OK POP3 server ready"},
     "POP3 Login Error: the server refused the password: \"-ERR **** is wrong for alice, ****!\"."},
    {"UnknownUserIsNotSentThePassword",
     {"S: +OK POP3 server ready",
      "C: USER alice",      "S: -ERR no such user",
      "C: QUIT",            "S: +OK bye"},
     Ending::Record,
     {"-ERR no such user", "USER alice", "+OK POP3 server ready"},
     "POP3 Login Error: the server refused the user name: \"-ERR no such user\"."},
    {"NegativeGreetingIsNotSentTheUser",
     {"S: -ERR too busy",
      "C: QUIT",            "S: +OK bye"},
     Ending::Record,
     {"-ERR too busy"},
     "POP3 Login Error: the server refused the connection: \"-ERR too busy\"."},
};
// clang-format on

class RefusedLoginTest : public Pop3Test, public testing::WithParamInterface<RefusedLoginCase>
{
};

// A refused login throws but leaves the connection in order, so the logout in ClientText still
// sends QUIT. That separates it from a malformed reply, after which the session falls silent.
TEST_P(RefusedLoginTest, ThrowsPop3LoginError)
{
    CScriptedPop3 pop3(GetParam().dialogue, GetParam().ending);
    pop3.session.logTraffic = 1;
    const CMessageException refused = ExceptionOf<CMessageException>([&] { pop3.Login(); });
    EXPECT_EQ(refused.code, Pop3LoginError);
    EXPECT_STREQ(refused.message, GetParam().message);
    // Must come before ClientText, whose QUIT and its answer would be logged as well.
    EXPECT_EQ(LogLinesNewestFirst(), GetParam().logLines);
    g_activityLog.Clear();
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedLoginTest, testing::ValuesIn(refusedLoginCases), CaseName());

// A user name or password with CR or LF in it. POP3 commands end at a line break, so "alice\nDELE
// 1" put into a USER command would reach the server as two lines, the second a command of its own.
struct LineBreakCase
{
    const char* name;
    const char* user;
    const char* password;
};

class LineBreakLoginTest : public Pop3Test, public testing::WithParamInterface<LineBreakCase>
{
};

TEST_P(LineBreakLoginTest, IsRefusedBeforeConnecting)
{
    // Nothing listens on the port: a session that tried to connect would fail
    // with a socket error instead.
    const unsigned short port = UnusedLoopbackPort();
    CPop3Session session(g_activityLog, 10);
    const CMessageException refused = ExceptionOf<CMessageException>(
        [&] { session.Login("127.0.0.1", port, GetParam().user, GetParam().password); });
    EXPECT_EQ(refused.code, Pop3LoginError);
    EXPECT_STREQ(refused.message, "POP3 Login Error: the user name or password contains a line break.");
    // No socket object was made, so the refusal came before any attempt to connect.
    EXPECT_EQ(session.socket, nullptr);
}

// CR alone, LF alone and both together are tried, spread over the two arguments, so a check for
// just one character or one argument would fail a case.
INSTANTIATE_TEST_SUITE_P(Cases, LineBreakLoginTest,
                         testing::Values(LineBreakCase{"LfInUser", "alice\nDELE 1", "secret"},
                                         LineBreakCase{"CrInUser", "alice\r", "secret"},
                                         LineBreakCase{"CrLfInPassword", "alice", "secret\r\nDELE 1"},
                                         LineBreakCase{"LfInPassword", "alice", "\n"}),
                         CaseName());

// One time-out, not two: a server that never greets gets no QUIT to wait for.
TEST_F(LoginTest, SilentServerTimesOutAndIsLeftWithoutQuit)
{
    // The single chunk is empty: the server accepts the connection and says nothing. The login
    // gets as far as waiting for the greeting and runs into the one-second limit of the session
    // below.
    CScriptedServer server({""}, Ending::Record);
    CPop3Session session(g_activityLog, 1);
    const CSocketException silent =
        ExceptionOf<CSocketException>([&] { session.Login("127.0.0.1", server.Port(), "alice", "secret"); });
    EXPECT_EQ(silent.code, SocketReadError);
    EXPECT_STREQ(silent.message, "Socket Read Error: no answer from the server within 1 second.");
    EXPECT_TRUE(session.IsBroken());
    // On a broken session Logout closes the connection without sending QUIT and without throwing.
    // The empty Received below confirms that not a byte went out, USER included.
    session.Logout();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(server.Received(), "");
}

TEST_F(LoginTest, DestructionLogsOut)
{
    CDialogue dialogue(Joined({kLogin, kQuit}));
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    {
        // The inner block ends the session's life before the server's text is read. No Logout is
        // called, so the QUIT at the end of the expected text can come only from the destructor.
        CPop3Session session(g_activityLog, 10);
        session.Login("127.0.0.1", server.Port(), "alice", "secret");
    }
    EXPECT_EQ(server.Received(), dialogue.clientText);
}

TEST_F(LoginTest, LogsInOverAConnectionMadeElsewhere)
{
    const CDialogue dialogue(Joined({kLogin, kQuit}));
    std::string sent;
    CPop3Session session(g_activityLog, 1);
    // The session takes over the socket, and the socket its stream, through the unique_ptrs. The
    // stream writes to sent, which is declared before the session so that it outlives it. No port
    // or host is involved; from the greeting on, the login runs as over a real connection.
    session.LoginOn(std::make_unique<CMailSocket>(std::make_unique<CDialogueStream>(dialogue, sent)), "alice",
                    "secret");
    session.Logout();
    EXPECT_EQ(sent, dialogue.clientText);
}

using Header = CWalkedHeader;

// Turns a Date header's value into the form the walk returns. An empty value stays empty and is
// not handed to ConvertHeaderDate, because a message without a date must come out with an empty
// field.
std::string TimeStampOf(const std::string& dateValue)
{
    if (dateValue.empty())
        return "";
    char stamp[kTimeStampSize];
    ConvertHeaderDate(stamp, dateValue.c_str());
    return stamp;
}

// Takes the headers by value: the dates are replaced in a copy, and the case table keeps its
// readable ones.
std::vector<Header> WithTimeStamps(std::vector<Header> headers)
{
    for (Header& header : headers)
        header.date = TimeStampOf(header.date);
    return headers;
}

// One walk through a mailbox. The expected headers hold the date as written in the message; the
// test converts it with WithTimeStamps before comparing. The other fields are as the walk returns
// them, already unfolded, decoded and cut to their room: a subject of several hundred letters is
// expected as 49.
struct WalkCase
{
    const char* name;
    std::vector<std::string> exchange; // between login and QUIT
    std::vector<Header> headers;
};

// A line that fills the session's line buffer: start padded to 512
// characters. What follows it on the same line comes as a second piece.
std::string FullPiece(const std::string& start)
{
    // The start may have at most 512 characters; with more, the unsigned subtraction would wrap
    // round to a huge count. For example, "X-Long: " has 8 characters and gets 504 letters, so a
    // dot appended by the caller opens the second piece, where it must not be taken for the end of
    // the response.
    return start + std::string(512 - start.size(), 'p');
}

// clang-format off
const WalkCase walkCases[] = {
    {"TopGivesHeadersAndSize",
     {"C: STAT",        "S: +OK 2 420",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK 120 octets",
                        "S: From: Ann <ann@example.org>",
                        "S: Subject: \t Hello",
                        "S: Date: Tue, 1 Jul 2003 10:52:37 +0200",
                        "S: ",
                        "S: .",
      "C: UIDL 2",      "S: +OK 2 uid-two",
      "C: TOP 2 0",     "S: +OK 300",
                        "S: SUBJECT: first",
                        "S: subject: second",
                        "S: ",
                        "S: ."},
     {{"uid-one", "Ann <ann@example.org>", "Hello", "Tue, 1 Jul 2003 10:52:37 +0200", 120},
      {"uid-two", "", "second", "", 300}}},
    {"TopRefusedScansTheWholeMessageWithRetr",
     {"C: STAT",        "S: +OK 1 300",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: -ERR no TOP here",
      "C: RETR 1",      "S: +OK 300 octets",
                        "S: Subject: real",
                        "S: ",
                        "S: Subject: a body line",
                        "S: .",
      "C: LIST 1",      "S: +OK 1 300"},
     {{"uid-one", "", "a body line", "", 300}}},
    {"UidlRefusedGivesMessageNumbers",
     {"C: STAT",        "S: +OK 2 40",
      "C: UIDL 1",      "S: -ERR no UIDL",
      "C: TOP 1 0",     "S: +OK 20", "S: Subject: one", "S: ", "S: .",
      "C: UIDL 2",      "S: -ERR no UIDL",
      "C: TOP 2 0",     "S: +OK 20", "S: Subject: two", "S: ", "S: ."},
     {{"1", "", "one", "", 20}, {"2", "", "two", "", 20}}},
    {"UidlReplyWithoutIdGivesTheNumber",
     {"C: STAT",        "S: +OK 1 20",
      "C: UIDL 1",      "S: +OK 1",
      "C: TOP 1 0",     "S: +OK 20", "S: ", "S: ."},
     {{"1", "", "", "", 20}}},
    {"EmptyMailbox",
     {"C: STAT",        "S: +OK 0 0"},
     {}},
    {"MessageWithoutHeadersLeavesThemEmpty",
     {"C: STAT",        "S: +OK 1 20",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK 20", "S: Received: from somewhere", "S: ", "S: ."},
     {{"uid-one", "", "", "", 20}}},
    {"BareTopReplyTakesTheSizeFromList",
     {"C: STAT",        "S: +OK 2 1250",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK", "S: Subject: one", "S: ", "S: .",
      "C: LIST 1",      "S: +OK 1 1200",
      "C: UIDL 2",      "S: +OK 2 uid-two",
      "C: TOP 2 0",     "S: +OK 0 octets", "S: Subject: two", "S: ", "S: .",
      "C: LIST 2",      "S: +OK 2 50"},
     {{"uid-one", "", "one", "", 1200}, {"uid-two", "", "two", "", 50}}},
    {"ListRefusedLeavesTheSizeZero",
     {"C: STAT",        "S: +OK 1 20",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK", "S: Subject: one", "S: ", "S: .",
      "C: LIST 1",      "S: -ERR no such message"},
     {{"uid-one", "", "one", "", 0}}},
    {"FoldedHeadersAreUnfoldedAndDecoded",
     {"C: STAT",        "S: +OK 1 20",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK 20",
                        "S: From: \"=?ISO-8859-1?Q?Andr=E9?=\"",
                        "S:  <andre@example.org>",
                        "S: Subject: =?UTF-8?Q?Rechnung_f=C3=BCr?=",
                        "S: \t=?UTF-8?B?IE3DpHJ6?=",
                        "S: Date: Tue, 1 Jul 2003",
                        "S:  10:52:37 +0200",
                        "S: ",
                        "S: ."},
     {{"uid-one", "\"Andr\xE9\" <andre@example.org>", "Rechnung f\xFCr M\xE4rz", "Tue, 1 Jul 2003 10:52:37 +0200",
       20}}},
    {"LongHeaderLineInPiecesIsOneField",
     {"C: STAT",        "S: +OK 1 20",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK 20",
                        "S: " + FullPiece("Subject: =?UTF-8?Q?") + "_=C3=BC?=",
                        "S: ",
                        "S: ."},
     {{"uid-one", "", std::string(49, 'p'), "", 20}}},
    {"OnlyALoneDotEndsTheResponse",
     {"C: STAT",        "S: +OK 1 20",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK 20",
                        "S: . ",
                        "S: .x",
                        "S: " + FullPiece("X-Long: ") + ".",
                        "S: Subject: after the long line",
                        "S: ",
                        "S: ."},
     {{"uid-one", "", "after the long line", "", 20}}},
    {"HeaderNamesCountOnlyAtTheStartOfALine",
     {"C: STAT",        "S: +OK 1 20",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK 20",
                        "S: Subject: real",
                        "S: " + FullPiece("X-Long: ") + "Subject: not a header",
                        "S: ",
                        "S: ."},
     {{"uid-one", "", "real", "", 20}}},
};
// clang-format on

class WalkTest : public Pop3Test, public testing::WithParamInterface<WalkCase>
{
};

// The cases fix what the walk falls back on. Without a uid from UIDL the message number stands in;
// when TOP is refused, RETR is read instead; when TOP's reply names no size, or 0, LIST is asked,
// and a refusal there leaves 0. Of several fields with one name the last wins. With RETR the body
// is scanned too, so a "Subject:" line in it replaces the real subject.
TEST_P(WalkTest, ReturnsEachMessageThenEnds)
{
    CScriptedPop3 pop3(Joined({kLogin, GetParam().exchange, kQuit}));
    pop3.Login();
    EXPECT_EQ(WalkMailbox(pop3.session), WithTimeStamps(GetParam().headers));
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkTest, testing::ValuesIn(walkCases), CaseName());

// Two sessions are open at once and their calls alternate. The position in the mailbox and the
// message count must belong to the session: if they were shared, the small mailbox would move the
// large one on or end its walk early.
TEST_F(Pop3Test, SessionsWalkTheirMailboxesIndependently)
{
    // clang-format off
    const std::vector<std::string> oneMessage = {
        "C: STAT",      "S: +OK 1 20",
        "C: UIDL 1",    "S: +OK 1 only",
        "C: TOP 1 0",   "S: +OK 20", "S: ", "S: .",
    };
    // One message more than the other mailbox, so the two walks end at different calls.
    const std::vector<std::string> twoMessages = {
        "C: STAT",      "S: +OK 2 40",
        "C: UIDL 1",    "S: +OK 1 first",
        "C: TOP 1 0",   "S: +OK 20", "S: ", "S: .",
        "C: UIDL 2",    "S: +OK 2 second",
        "C: TOP 2 0",   "S: +OK 20", "S: ", "S: .",
    };
    // clang-format on
    CScriptedPop3 small(Joined({kLogin, oneMessage, kQuit}));
    CScriptedPop3 large(Joined({kLogin, twoMessages, kQuit}));
    small.Login();
    large.Login();

    // The buffers are shared by both walks, so each uid is checked before the next call overwrites
    // it.
    char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
    int size = 0;
    // Each walk has its own start variable, set to 1 once. The later calls pass the same variable
    // again and must go on to the next message instead of beginning anew.
    int largeStart = 1, smallStart = 1;
    ASSERT_TRUE(large.session.FetchNextHeader(&largeStart, uid, author, subject, date, &size));
    EXPECT_STREQ(uid, "first");
    ASSERT_TRUE(small.session.FetchNextHeader(&smallStart, uid, author, subject, date, &size));
    EXPECT_STREQ(uid, "only");
    // The other session fetched a header in between; this one must still go on with its own
    // message 2.
    ASSERT_TRUE(large.session.FetchNextHeader(&largeStart, uid, author, subject, date, &size));
    EXPECT_STREQ(uid, "second");
    // The end is reported without a question to the server: neither script has a command between
    // the last TOP and QUIT. The count from STAT is enough.
    EXPECT_FALSE(small.session.FetchNextHeader(&smallStart, uid, author, subject, date, &size));
    EXPECT_FALSE(large.session.FetchNextHeader(&largeStart, uid, author, subject, date, &size));

    EXPECT_EQ(small.ClientText(), small.dialogue.clientText);
    EXPECT_EQ(large.ClientText(), large.dialogue.clientText);
}

// clang-format off
const std::vector<std::string> kListing = {
    "C: UIDL",          "S: +OK", "S: 1 uid-one", "S: 2 uid-two", "S: .",
};
// clang-format on

struct TextCase
{
    // One FetchText call. The session first looks the uid up in the UIDL listing and then reads
    // the message by its number, with TOP or, if that is refused, with RETR. A message that cannot
    // be found or read gives 0 and an empty text; the session stays usable and still says QUIT.
    const char* name;
    std::string uid;
    // Room for the text and a terminator, so at most size - 1 characters may come back.
    int size;
    std::vector<std::string> exchange; // between login and QUIT
    int result;
    std::string text;
};

// With its line end each of these two lines takes 22 characters, 44 together. In a size of 40 the
// first fits and the second does not; the text is then cut back to ten letters to make room for
// the marker.
const std::string kTwentyA(20, 'a');
const std::string kTwentyB(20, 'b');
// Longer than the session's line buffer of 512, so it arrives as pieces of 512 and 88 characters.
// The text must show a single line end, after the second piece.
const std::string kLongLine(600, 'x');

// clang-format off
const TextCase textCases[] = {
    {"BodyAfterTheHeader", "uid-two", 100,
     Joined({kListing, {
      "C: TOP 2 16384", "S: +OK 80 octets", "S: Subject: s", "S: ", "S: line one", "S: ", "S: line two", "S: ."}}),
     1, "line one\r\n\r\nline two\r\n"},
    {"UidComparedWithoutCase", "UID-ONE", 100,
     Joined({kListing, {
      "C: TOP 1 16384", "S: +OK", "S: ", "S: body", "S: ."}}),
     1, "body\r\n"},
    {"DotStuffedLinesLoseTheirFirstDot", "uid-one", 100,
     Joined({kListing, {
      "C: TOP 1 16384", "S: +OK", "S: ", "S: ..", "S: ..hidden", "S: . ", "S: ."}}),
     1, ".\r\n.hidden\r\n. \r\n"},
    {"TruncatedToSize40", "uid-one", 40,
     Joined({kListing, {
      "C: TOP 1 16384", "S: +OK", "S: ", "S: " + kTwentyA, "S: " + kTwentyB, "S: ."}}),
     1, kTwentyA.substr(0, 10) + kTruncationMarker},
    {"TooSmallForTheMarkerKeepsWhatFitted", "uid-one", 25,
     Joined({kListing, {
      "C: TOP 1 16384", "S: +OK", "S: ", "S: short", "S: this line does not fit any more", "S: ."}}),
     1, "short\r\n"},
    {"LongLineKeepsItsPiecesTogether", "uid-one", 1000,
     Joined({kListing, {
      "C: TOP 1 16384", "S: +OK", "S: ", "S: " + kLongLine, "S: ."}}),
     1, kLongLine + "\r\n"},
    {"TopRefusedReadsWithRetr", "uid-two", 100,
     Joined({kListing, {
      "C: TOP 2 16384", "S: -ERR no TOP",
      "C: RETR 2",      "S: +OK", "S: Subject: s", "S: ", "S: body", "S: ."}}),
     1, "body\r\n"},
    {"MessageThatCannotBeReadFails", "uid-two", 100,
     Joined({kListing, {
      "C: TOP 2 16384", "S: -ERR gone",
      "C: RETR 2",      "S: -ERR gone"}}),
     0, ""},
    {"UnknownUidFails", "uid-three", 100,
     kListing,
     0, ""},
    {"NumberUidMatchesTheListedNumber", "2", 100,
     Joined({kListing, {
      "C: TOP 2 16384", "S: +OK", "S: ", "S: two", "S: ."}}),
     1, "two\r\n"},
    {"IdMatchWinsOverNumberMatch", "3", 100,
     {"C: UIDL",        "S: +OK", "S: 1 3", "S: 3 uid-three", "S: .",
      "C: TOP 1 16384", "S: +OK", "S: ", "S: one", "S: ."},
     1, "one\r\n"},
    {"UidlRefusedTakesANumberUidAsNumber", "2", 100,
     {"C: UIDL",        "S: -ERR no UIDL",
      "C: TOP 2 16384", "S: +OK", "S: ", "S: two", "S: ."},
     1, "two\r\n"},
    {"UidlRefusedFindsNoOtherUid", "00000001uid", 100,
     {"C: UIDL",        "S: -ERR no UIDL"},
     0, ""},
};
// clang-format on

class FetchTextTest : public Pop3Test, public testing::WithParamInterface<TextCase>
{
};

// The uid is matched without regard to case. A uid that is a number also matches a message number,
// but an id that matches comes first: with "1 3" and "3 uid-three" listed, "3" means message 1. If
// UIDL is refused, a number is used directly and any other uid fails without a further command.
TEST_P(FetchTextTest, CollectsTheBody)
{
    const TextCase& c = GetParam();
    CScriptedPop3 pop3(Joined({kLogin, c.exchange, kQuit}));
    pop3.Login();
    // Filled beforehand, so the failing cases show that FetchText empties the string even when it
    // returns 0.
    std::string text = "left over";
    // The 16384 is the line count that appears in the scripts' TOP commands. RETR has no such
    // argument and sends the whole message.
    EXPECT_EQ(pop3.session.FetchText(16384, c.uid.c_str(), text, c.size), c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_LT(text.size(), static_cast<std::size_t>(c.size))
        << "room for a terminator in a copy of size bytes";
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, FetchTextTest, testing::ValuesIn(textCases), CaseName());

// A size of 0 leaves no room even for a terminator. The call returns 0 before the uid is looked
// up, so there is no UIDL in the script, and the old content of the string is still removed.
TEST_F(Pop3Test, FetchTextIntoNoRoomSendsNothing)
{
    CScriptedPop3 pop3(Joined({kLogin, kQuit}));
    pop3.Login();
    std::string text = "left over";
    EXPECT_EQ(pop3.session.FetchText(16384, "uid-one", text, 0), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
}

// One DeleteMessage call. The uid is looked up as for FetchText, so the scripts open with UIDL;
// result is 1 if the server accepted DELE, and 0 if it refused or the uid was not found.
struct DeleteCase
{
    const char* name;
    const char* uid;
    std::vector<std::string> exchange;
    int result;
};

// clang-format off
const DeleteCase deleteCases[] = {
    {"DeletesTheMessageOfTheUid", "uid-two",
     Joined({kListing, {"C: DELE 2", "S: +OK message 2 deleted"}}),
     1},
    {"RefusedDeletion", "uid-two",
     Joined({kListing, {"C: DELE 2", "S: -ERR message 2 already deleted"}}),
     0},
    {"UnknownUidSendsNoDele", "uid-three",
     kListing,
     0},
    {"UidlRefusedDeletesByNumber", "1",
     {"C: UIDL", "S: -ERR no UIDL",
      "C: DELE 1", "S: +OK"},
     1},
};
// clang-format on

class DeleteTest : public Pop3Test, public testing::WithParamInterface<DeleteCase>
{
};

// A refusal with -ERR is an ordinary result of 0, not an exception, and the session goes on to
// QUIT. A reply that is neither +OK nor -ERR throws instead; the failure cases below cover that.
TEST_P(DeleteTest, DeletesByUid)
{
    CScriptedPop3 pop3(Joined({kLogin, GetParam().exchange, kQuit}));
    pop3.Login();
    EXPECT_EQ(pop3.session.DeleteMessage(GetParam().uid), GetParam().result);
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteTest, testing::ValuesIn(deleteCases), CaseName());

// POP3 keeps no read mark that a client could ask for. The call answers 1 without looking the uid
// up, so the script holds just login and QUIT.
TEST_F(Pop3Test, IsUnreadIsAlwaysOneWithoutTraffic)
{
    CScriptedPop3 pop3(Joined({kLogin, kQuit}));
    pop3.Login();
    EXPECT_EQ(pop3.session.IsUnread("uid-one"), 1);
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
}

// Picks the call that a failure case makes, so that one test body can serve the three.
enum class Operation
{
    Walk,
    FetchText,
    Delete,
};

// An exchange that fails: the operation's exception, and what the session
// sends from the failure on. A session that can no longer trust its stream
// says nothing more, QUIT included; one whose server merely refused goes on.
struct FailureCase
{
    const char* name;
    // A case that breaks the session has no QUIT here, and one that does not has it at the end.
    // The test adds none itself, so this list decides what ClientText must find.
    std::vector<std::string> exchange; // after login, up to the end of the session
    Ending ending;
    Operation operation; // the walk, or FetchText or DeleteMessage of "uid-one"
    bool socketFailure;  // CSocketException, else CMessageException code 2
    const char* message;
    // True when the place in the stream is lost: a time-out, a dropped connection or a reply that
    // makes no sense. After a plain -ERR the next reply can still be matched to its command, so it
    // is false there.
    bool breaks;
};

// A megabyte without a line break, far more than the line buffer holds. As a reply to STAT it must
// end in the error for a reply that cannot be understood.
const std::string kJunk(1024 * 1024, '#');

// clang-format off
const FailureCase failureCases[] = {
    {"UidlReplyAfterTheTimeOut",
     {"C: STAT",        "S: +OK 2 40",
      "C: UIDL 1",      "T: the answer comes too late", "S: +OK 1 uid-one"},
     Ending::Record, Operation::Walk, true, "Socket Read Error: no answer from the server within 1 second.", true},
    {"DropRightAfterLogin",
     {"C: STAT"},
     Ending::Hangup, Operation::Walk, true, "Socket Read Error", true},
    {"JunkForStat",
     {"C: STAT",        "S: " + kJunk},
     Ending::Record, Operation::Walk, false,
     "General POP3 Error: the server's reply to STAT could not be understood.", true},
    {"StatWithoutCount",
     {"C: STAT",        "S: +OK"},
     Ending::Record, Operation::Walk, false,
     "General POP3 Error: the server's reply to STAT could not be understood.", true},
    {"UidlReplyForAnotherMessage",
     {"C: STAT",        "S: +OK 2 40",
      "C: UIDL 1",      "S: +OK 2 uid-two"},
     Ending::Record, Operation::Walk, false,
     "General POP3 Error: the server's reply to UIDL could not be understood.", true},
    {"StatRefused",
     {"C: STAT",        "S: -ERR mailbox locked",
      "C: QUIT",        "S: +OK bye"},
     Ending::Record, Operation::Walk, false,
     "General POP3 Error: the server refused to count the messages: -ERR mailbox locked", false},
    {"MessageRefused",
     {"C: STAT",        "S: +OK 2 40",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: -ERR no such message",
      "C: RETR 1",      "S: -ERR no such message",
      "C: QUIT",        "S: +OK bye"},
     Ending::Record, Operation::Walk, false,
     "General POP3 Error: the server refused to give message 1: -ERR no such message", false},
    {"DropInTheMessageHeader",
     {"C: STAT",        "S: +OK 1 20",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK", "S: Subject: x"},
     Ending::Hangup, Operation::Walk, true, "Socket Read Error", true},
    {"StallInTheMessageHeader",
     {"C: STAT",        "S: +OK 1 20",
      "C: UIDL 1",      "S: +OK 1 uid-one",
      "C: TOP 1 0",     "S: +OK", "S: Subject: x"},
     Ending::Record, Operation::Walk, true, "Socket Read Error: no answer from the server within 1 second.", true},
    {"DropInTheUidlListing",
     {"C: UIDL",        "S: +OK", "S: 1 uid-one"},
     Ending::Hangup, Operation::FetchText, true, "Socket Read Error", true},
    {"DropInTheMessageText",
     Joined({kListing, {
      "C: TOP 1 16384", "S: +OK", "S: ", "S: half of the"}}),
     Ending::Hangup, Operation::FetchText, true, "Socket Read Error", true},
    {"DropBeforeTheDeleReply",
     Joined({kListing, {"C: DELE 1"}}),
     Ending::Hangup, Operation::Delete, true, "Socket Read Error", true},
    {"JunkForDele",
     Joined({kListing, {"C: DELE 1", "S: OK, gone"}}),
     Ending::Record, Operation::Delete, false,
     "General POP3 Error: the server's reply to DELE could not be understood.", true},
};
// clang-format on

class FailureTest : public Pop3Test, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(FailureTest, ThrowsAndEveryLaterCallThrowsWithoutTraffic)
{
    const FailureCase& c = GetParam();
    // The time-out of one second keeps the stalled cases short and is the number their expected
    // messages quote.
    CScriptedPop3 pop3(Joined({kLogin, c.exchange}), c.ending, 1);
    pop3.Login();
    char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
    std::string text;
    int start = 1, size = 0;
    // Kept as a lambda because a broken session has the same call made twice. The variables it
    // fills are captured by reference and live outside it.
    const auto operation = [&]
    {
        switch (c.operation)
        {
        case Operation::Walk:
            return pop3.session.FetchNextHeader(&start, uid, author, subject, date, &size);
        case Operation::FetchText:
            return pop3.session.FetchText(16384, "uid-one", text, 100);
        case Operation::Delete:
            return pop3.session.DeleteMessage("uid-one");
        }
        // Reached only by a value outside the enumeration; it gives the function a result on that
        // path too.
        return -1;
    };
    // Checks type, code and text of the exception. It makes the call anew each time, so a session
    // that answered the second call differently from the first would be noticed.
    const auto expectFailure = [&]
    {
        if (c.socketFailure)
        {
            const CSocketException failed = ExceptionOf<CSocketException>(operation);
            EXPECT_EQ(failed.code, SocketReadError);
            EXPECT_STREQ(failed.message, c.message);
        }
        else
        {
            const CMessageException failed = ExceptionOf<CMessageException>(operation);
            EXPECT_EQ(failed.code, GeneralPop3Error);
            EXPECT_STREQ(failed.message, c.message);
        }
    };
    expectFailure();
    EXPECT_EQ(pop3.session.IsBroken(), c.breaks);
    // The second call is made only on a broken session, which must throw the same error again
    // without sending anything. After a mere refusal a repeat would send the command again, and
    // the script has no answer for that.
    if (c.breaks)
        expectFailure();
    // For a broken session this also shows that neither the repeated call nor the logout sent a
    // byte: the expected text stops at the command that failed.
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureTest, testing::ValuesIn(failureCases), CaseName());

// A reply that starts with neither +OK nor -ERR, here "331 Password required", is no refusal. It
// gives the general error instead of the login error and breaks the session.
TEST_F(Pop3Test, MalformedLoginReplyBreaksTheSession)
{
    // clang-format off
    CScriptedPop3 pop3({
        "S: +OK POP3 server ready",
        "C: USER alice",    "S: 331 Password required"});
    // clang-format on
    const CMessageException failed = ExceptionOf<CMessageException>([&] { pop3.Login(); });
    EXPECT_EQ(failed.code, GeneralPop3Error);
    EXPECT_STREQ(failed.message, "General POP3 Error: the server's reply to USER could not be understood.");
    EXPECT_TRUE(pop3.session.IsBroken());
    // The script ends at USER, so the comparison shows that neither the password nor a QUIT
    // followed the odd reply.
    EXPECT_EQ(pop3.ClientText(), pop3.dialogue.clientText);
}
} // namespace
