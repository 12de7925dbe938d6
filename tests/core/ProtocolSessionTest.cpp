/*
 * Exercises the exchange of command and reply lines beneath a mail session: sending, reading
 * single and multi-line replies, traffic logging, size bounds and failure. Some tests run over a
 * loopback socket against a scripted server, the others on a dialogue played through a stream
 * without a socket. Commands and replies share the buffer session.line, so a command is copied in
 * right before it is sent and a reply must be looked at before the next command. A failed read
 * leaves the session broken, and later calls fail with the same message until a new connection is
 * attached.
 */
#include "protocols/ProtocolSession.h"

#include "base/TextHelpers.h"
#include "protocols/MessageException.h"
#include "tests/core/DialogueStream.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Ending = CScriptedServer::Ending;

class ProtocolSessionTest : public LoopbackTest
{
  protected:
    ProtocolSessionTest() : LoopbackTest(LogNormal) {}

    void Connect(const CScriptedServer& server)
    {
        // The greeting is left unread; each test reads it when its own order of calls needs it.
        session.Attach(CMailSocket::Connect("127.0.0.1", server.Port(), 10));
    }

    void Send(const char* command)
    {
        // The command travels in the buffer that also takes the replies, so this overwrites the
        // last reply.
        CopyText(session.line, command, sizeof session.line);
        session.SendCommand();
    }

    CProtocolSession session{g_activityLog, 10};
};

struct TrafficCase
{
    std::int32_t logTraffic;
    // Newest first, as the log helper returns them: the reply stands before its command.
    std::vector<std::string> logLines;
};

class TrafficLogTest : public ProtocolSessionTest, public testing::WithParamInterface<TrafficCase>
{
};

TEST_P(TrafficLogTest, CommandAndReplyShareTheLineAndAreLoggedOnlyWhenAsked)
{
    // The script holds a single line. NOOP is sent before anything is read, so the greeting serves
    // as its reply and the log gets exactly one line each way.
    CScriptedServer server({"+OK ready\r\n"}, Ending::Record);
    Connect(server);
    session.logTraffic = GetParam().logTraffic;

    Send("NOOP");
    EXPECT_TRUE(session.ReadReply());
    EXPECT_STREQ(session.line, "+OK ready");
    // The session gives up its connection before the server is asked what it received.
    session.Attach(nullptr);

    EXPECT_EQ(server.Received(), "NOOP\r\n");
    EXPECT_EQ(LogLinesNewestFirst(), GetParam().logLines);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrafficLogTest,
                         testing::Values(TrafficCase{0, {}}, TrafficCase{1, {"+OK ready", "NOOP"}}));

TEST_F(ProtocolSessionTest, EachCommandArrivesWithItsLineEnd)
{
    // A command whose line end were sent apart would arrive without it: the
    // system holds a second small send back until the server acknowledges the
    // first, which servers delay in a conversation like this one.
    const int exchanges = 20;
    // One reply for each command; the greeting put in front makes 21 lines in all.
    std::vector<std::string> replies(exchanges, "+OK\r\n");
    replies.insert(replies.begin(), "+OK ready\r\n");
    CScriptedServer server(replies, Ending::Record);
    Connect(server);
    session.ReadReply();
    for (int i = 0; i < exchanges; ++i)
    {
        Send("STAT");
        // Waiting for the reply before the next STAT keeps two commands from reaching the server
        // in one piece.
        session.ReadReply();
    }
    session.Attach(nullptr);
    // Compared piece by piece, because the joined text would look the same if a line end had come
    // apart from its command.
    EXPECT_EQ(server.ReceivedPieces(), std::vector<std::string>(exchanges, "STAT\r\n"));
}

TEST_F(ProtocolSessionTest, ReplyLineHoldsAtMost512Characters)
{
    // 600 characters come back as 512 and then 88. Both reads return false, and the second goes on
    // where the first stopped instead of dropping the rest.
    CScriptedServer server({std::string(600, 'r') + "\r\n"}, Ending::Close);
    Connect(server);
    EXPECT_FALSE(session.ReadReply()) << "not the whole line";
    EXPECT_EQ(std::strlen(session.line), 512u);
    EXPECT_FALSE(session.ReadReply()) << "the rest of a line";
    EXPECT_EQ(std::strlen(session.line), 88u);
}

// A session on a dialogue played without a socket.
class CPlayedSession
{
  public:
    explicit CPlayedSession(const std::vector<std::string>& lines) : dialogue(lines)
    {
        session.Attach(std::make_unique<CMailSocket>(std::make_unique<CDialogueStream>(dialogue, sent)));
    }

    void Send(const char* command)
    {
        CopyText(session.line, command, sizeof session.line);
        session.SendCommand();
    }

    // The order of these members matters: session owns the stream that writes into sent, and being
    // declared last it is destroyed first.
    CDialogue dialogue;
    std::string sent;
    // The 1 is the wait in seconds that the text of the late reply case names.
    CProtocolSession session{g_activityLog, 1};
};

TEST(CommandEngineTest, MultiLineResponseComesUnstuffedUpToItsEnd)
{
    // 602 characters on the wire, 601 once the stuffed dot is gone, so it needs more than one
    // piece.
    const std::string longLine = ".." + std::string(600, 'x');
    // clang-format off
    CPlayedSession played({
        "S: +OK ready",
        "C: LIST",      "S: +OK", "S: ..", "S: ..stuffed", "S: . ", "S: " + longLine, "S: .",
        "C: NOOP",      "S: +OK"});
    // clang-format on
    played.session.ReadReply();
    played.Send("LIST");
    ASSERT_TRUE(played.session.ReadReply());

    std::vector<std::string> pieces;
    CResponsePiece piece;
    // In the collected text "<" marks a piece that does not start its line and ">" one that does
    // not end it.
    while (played.session.ReadResponsePiece(&piece))
        pieces.push_back(std::string(piece.text) + (piece.startsLine ? "" : "<") +
                         (piece.endsLine ? "" : ">"));
    // The long line is cut after 512 characters as received. The first piece loses its stuffed dot
    // and keeps 511, the second holds the other 90. The line of a dot and a space is content,
    // since only a lone dot ends the response.
    EXPECT_EQ(pieces, (std::vector<std::string>{".", ".stuffed", ". ", longLine.substr(1, 511) + ">",
                                                longLine.substr(512) + "<"}));
    // A further exchange shows that the closing dot was consumed; left behind, it would be read as
    // the reply to NOOP.
    played.Send("NOOP");
    EXPECT_TRUE(played.session.ReadReply());
    EXPECT_STREQ(played.session.line, "+OK");
    EXPECT_EQ(played.sent, played.dialogue.clientText);
}

struct CBreakingCase
{
    const char* name;
    std::vector<std::string> dialogue;
    const char* message;
};

// clang-format off
const CBreakingCase breakingCases[] = {
    {"LateReply",
     {"S: +OK ready", "C: STAT", "T: the reply comes late", "S: +OK 2 320"},
     "Socket Read Error: no answer from the server within 1 second."},
    {"ClosedConnection",
     {"S: +OK ready", "C: STAT"},
     "Socket Read Error"},
    {"ClosedInAMultiLineResponse",
     {"S: +OK ready", "C: STAT", "S: +OK", "S: 1 one"},
     "Socket Read Error"},
};
// clang-format on

class BreakingTest : public testing::TestWithParam<CBreakingCase>
{
};

// After the failure the session sends nothing and reads nothing: what the
// stream holds now answers an earlier command, if anything.
TEST_P(BreakingTest, FailedReadBreaksTheSessionForEveryLaterCall)
{
    CTestSettings settings(LogNormal);
    CPlayedSession played(GetParam().dialogue);
    played.session.ReadReply();
    played.Send("STAT");
    // Serves all the cases: the first two fail in ReadReply, while the third gets its +OK and one
    // line and fails in ReadResponsePiece.
    const auto readAll = [&]
    {
        CResponsePiece piece;
        if (played.session.ReadReply())
            while (played.session.ReadResponsePiece(&piece))
            {
            }
    };
    EXPECT_STREQ(ExceptionOf<CSocketException>(readAll).message, GetParam().message);
    EXPECT_TRUE(played.session.IsBroken());

    const std::string sentBefore = played.sent;
    // The failure of the first read is reported again word for word, and the comparison with
    // sentBefore shows that no part of NOOP went out.
    EXPECT_STREQ(ExceptionOf<CSocketException>([&] { played.Send("NOOP"); }).message, GetParam().message);
    EXPECT_STREQ(ExceptionOf<CSocketException>([&] { played.session.ReadReply(); }).message,
                 GetParam().message);
    EXPECT_EQ(played.sent, sentBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, BreakingTest, testing::ValuesIn(breakingCases), CaseName());

struct CBoundCase
{
    const char* name;
    std::vector<std::string> reply; // to STAT, after the status line
    const char* message;            // empty when the reply stays within the bounds
};

// clang-format off
const CBoundCase boundCases[] = {
    {"LinesUpToTheBound", {"S: 1", "S: 2", "S: ."}, ""},
    {"OneLineTooMany", {"S: 1", "S: 2", "S: 3", "S: ."},
     "Socket Read Error: the server's reply went on beyond 4 lines."},
    {"LongLineWithinTheLines", {"S: " + std::string(700, 'x'), "S: ."},
     "Socket Read Error: the server's reply went on beyond 600 bytes."},
};
// clang-format on

class ReplyBoundTest : public testing::TestWithParam<CBoundCase>
{
};

// The bounds count the status line and all that follows it up to the next
// command, which starts a reply of its own.
TEST_P(ReplyBoundTest, ReplyPastItsBoundsBreaksTheSession)
{
    CTestSettings settings(LogNormal);
    std::vector<std::string> lines = {"S: +OK ready", "C: STAT", "S: +OK"};
    lines.insert(lines.end(), GetParam().reply.begin(), GetParam().reply.end());
    // The reply to NOOP fills the four lines again, so it passes only if the count starts anew
    // with the command.
    lines.insert(lines.end(), {"C: NOOP", "S: +OK", "S: 1", "S: 2", "S: ."});
    CPlayedSession played(lines);
    // At most 4 lines and 600 bytes. "+OK", "1", "2", "." is just within the first bound and a "3"
    // makes five; the line of 700 characters breaks the second bound with few lines.
    played.session.replyBounds = {4, 600};
    const auto readResponse = [&]
    {
        CResponsePiece piece;
        played.session.ReadReply();
        while (played.session.ReadResponsePiece(&piece))
        {
        }
    };
    played.session.ReadReply();
    played.Send("STAT");
    // An empty message marks the case that must stay within the bounds; the others end here, as a
    // broken session cannot go on to NOOP.
    if (*GetParam().message != '\0')
    {
        EXPECT_STREQ(ExceptionOf<CSocketException>(readResponse).message, GetParam().message);
        EXPECT_TRUE(played.session.IsBroken());
        return;
    }
    readResponse();
    played.Send("NOOP");
    readResponse();
    EXPECT_EQ(played.sent, played.dialogue.clientText);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyBoundTest, testing::ValuesIn(boundCases), CaseName());

TEST(CommandEngineTest, NewConnectionMendsABrokenSession)
{
    CTestSettings settings(LogNormal);
    // The dialogue ends after STAT, so reading its reply fails and breaks the session.
    CPlayedSession played({"S: +OK ready", "C: STAT"});
    played.session.ReadReply();
    played.Send("STAT");
    EXPECT_THROW(played.session.ReadReply(), CSocketException);
    ASSERT_TRUE(played.session.IsBroken());

    const CDialogue next({"S: +OK again"});
    std::string sent;
    played.session.Attach(std::make_unique<CMailSocket>(std::make_unique<CDialogueStream>(next, sent)));
    EXPECT_FALSE(played.session.IsBroken());
    played.session.ReadReply();
    EXPECT_STREQ(played.session.line, "+OK again");
}

TEST(CommandEngineTest, CommandWithoutAConnectionIsReportedAndFails)
{
    CTestSettings settings(LogNormal);
    CProtocolSession session(g_activityLog, 1);
    CopyText(session.line, "STAT", sizeof session.line);
    EXPECT_THROW(session.SendCommand(), CSocketException);
    EXPECT_THROW(session.ReadReply(), CSocketException);
    const std::vector<std::string> lines = LogLinesNewestFirst();
    ASSERT_EQ(lines.size(), 2u);
    // A search that may only match at position 0 tests for a prefix; the line number after it is
    // left open, so edits to that source do not upset the test.
    EXPECT_EQ(lines[0].rfind("Internal error: socket == nullptr (ProtocolSession.cpp, line ", 0), 0u)
        << lines[0];
    EXPECT_EQ(g_activityLog.errorFlag, 1);
}
} // namespace
