/*
 * Checks how a mail connection is opened, read line by line, written to and given up when the
 * other side stays silent. Most tests talk over a real loopback connection to a server that sends
 * given chunks and then closes, stalls or records. Where the exact split of the receives matters,
 * an in-memory stream takes the server's place and hands out one chunk per receive. Host lookup is
 * tested with lookup functions passed in, so no name server is needed for it. Expected failures
 * are caught as exceptions and compared by code, by message or by both. The last test counts
 * library starts and stops itself, so it uses no fixture and needs the count to be 0 when it
 * begins.
 */
#include "protocols/MailSocket.h"

#include "tests/core/ScriptedServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Ending = CScriptedServer::Ending;

// Fixture of the tests that open real connections. The aliases further down give groups of tests
// their own suite names while sharing it.
class SocketTest : public LoopbackTest
{
  protected:
    SocketTest() : LoopbackTest(LogNormal) {}
};

// The default of 10 seconds is for tests that expect an answer; those that wait for a time-out
// pass 1 to stay short.
std::unique_ptr<CMailSocket> ConnectTo(unsigned short port, unsigned timeoutSecs = 10)
{
    return CMailSocket::Connect("127.0.0.1", port, timeoutSecs);
}

// What the server sends, cut into chunks, and the lines that reads with a buffer of the given size
// must return.
struct LineCase
{
    const char* name;
    std::vector<std::string> chunks; // sent by the server, which then closes
    // Buffer size with the terminating null, so a read returns at most size - 1 characters: size 4
    // cuts "abcdefg" into "abc", "def" and "g".
    int size;
    std::vector<std::string> lines; // read before the read that finds the close
};

// Each line takes 11 bytes with its line end, so 1000 of them make 11000 bytes.
std::string NumberedLines(int count)
{
    std::string lines;
    char line[32];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(line, sizeof line, "line %04d\r\n", i);
        lines += line;
    }
    return lines;
}

// The same lines as NumberedLines makes, without line ends. The two formats must be changed
// together.
std::vector<std::string> NumberedLineTexts(int count)
{
    std::vector<std::string> texts;
    char line[32];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(line, sizeof line, "line %04d", i);
        texts.push_back(line);
    }
    return texts;
}

// With size 513, a line of 600 comes as 512 and 88. When exactly 512 characters precede the line
// end, the read takes that line end too, even if it arrives in later segments; otherwise an empty
// line would follow. A full piece is returned even if the connection then closes, but a shorter
// unfinished line is not: the read fails instead.
const LineCase lineCases[] = {
    {"CrLf", {"+OK\r\n"}, 513, {"+OK"}},
    {"BareLf", {"+OK\n"}, 513, {"+OK"}},
    {"CrInsideLineIsDropped", {"A\rB\n"}, 513, {"AB"}},
    {"EmptyLine", {"\r\n"}, 513, {""}},
    {"LongLineInPieces",
     {std::string(600, 'x') + "\r\n"},
     513,
     {std::string(512, 'x'), std::string(88, 'x')}},
    {"PiecesOfSizeMinusOne", {"abcdefg\r\n"}, 4, {"abc", "def", "g"}},
    {"FullPieceTakesItsLineEnd",
     {std::string(512, 'x') + "\r\nnext\r\n"},
     513,
     {std::string(512, 'x'), "next"}},
    {"CrAtTheLimitTakesItsLf", {std::string(511, 'x') + "\r\nnext\n"}, 513, {std::string(511, 'x'), "next"}},
    {"LineEndOfFullPieceInNextSegment",
     {std::string(512, 'x'), "\r", "\nnext\r\n"},
     513,
     {std::string(512, 'x'), "next"}},
    {"FullPieceThenClose", {std::string(512, 'x')}, 513, {std::string(512, 'x')}},
    {"LinesInOneSegment", {"one\r\ntwo\n"}, 513, {"one", "two"}},
    {"LineAcrossSegments", {"+O", "K\r", "\nnext", "\r\n"}, 513, {"+OK", "next"}},
    {"LinesBeyondOneReadBuffer", {NumberedLines(1000)}, 513, NumberedLineTexts(1000)},
    {"CloseMidLine", {"+OK partial"}, 513, {}},
    {"CloseMidSecondLine", {"+OK\r\nhalf a li"}, 513, {"+OK"}},
};

// The fixture already derives from the test base class, so the parameter comes in through the
// interface class instead of TestWithParam.
class ReadLineTest : public SocketTest, public testing::WithParamInterface<LineCase>
{
};

TEST_P(ReadLineTest, ReturnsLinesThenFailsOnClose)
{
    const LineCase& c = GetParam();
    CScriptedServer server(c.chunks, Ending::Close);
    std::unique_ptr<CMailSocket> socket = ConnectTo(server.Port());
    // Allocated at exactly the size passed to ReadLine, with no slack behind it.
    std::vector<char> buffer(static_cast<std::size_t>(c.size));

    for (const std::string& expected : c.lines)
    {
        socket->ReadLine(buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.data()), expected);
    }
    // One read more than there are lines. It must meet the close and fail with the plain message,
    // without the time-out text.
    const CSocketException closed =
        ExceptionOf<CSocketException>([&] { socket->ReadLine(buffer.data(), c.size); });
    EXPECT_EQ(closed.code, SocketReadError);
    EXPECT_STREQ(closed.message, "Socket Read Error");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadLineTest, testing::ValuesIn(lineCases), CaseName());

// For lines longer than the buffer: a piece alone does not tell whether more of its line follows,
// so each is paired with the answer expected from EndedLine.
struct PieceCase
{
    const char* name;
    std::string sent;
    std::vector<std::pair<std::string, bool>> pieces; // text, whether it ended its line
};

class EndedLineTest : public SocketTest, public testing::WithParamInterface<PieceCase>
{
};

TEST_P(EndedLineTest, TellsWhetherThePieceEndedItsLine)
{
    CScriptedServer server({GetParam().sent}, Ending::Close);
    std::unique_ptr<CMailSocket> socket = ConnectTo(server.Port());
    char buffer[513];
    for (const auto& [text, ended] : GetParam().pieces)
    {
        socket->ReadLine(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), text);
        // EndedLine speaks of the latest read, so it is asked before the next one.
        EXPECT_EQ(socket->EndedLine(), ended) << text;
    }
}

// In the last case a CR follows 512 characters, but no LF follows the CR. That does not end the
// line: the full piece reports false, the CR is dropped and "more" comes as the rest of the same
// line.
INSTANTIATE_TEST_SUITE_P(Cases, EndedLineTest,
                         testing::Values(PieceCase{"ShortLine", "ab\r\n", {{"ab", true}}},
                                         PieceCase{
                                             "LongLine",
                                             std::string(600, 'x') + "\r\n",
                                             {{std::string(512, 'x'), false}, {std::string(88, 'x'), true}}},
                                         PieceCase{"FullPieceWithItsLineEnd",
                                                   std::string(512, 'x') + "\r\nnext\r\n",
                                                   {{std::string(512, 'x'), true}, {"next", true}}},
                                         PieceCase{"FullPieceThenBareCr",
                                                   std::string(512, 'x') + "\rmore\n",
                                                   {{std::string(512, 'x'), false}, {"more", true}}}),
                         CaseName());

// Hands out its chunks one per receive. An empty chunk is a receive that
// times out; after the last chunk the connection is closed.
class CChunkStream : public CByteStream
{
  public:
    explicit CChunkStream(std::vector<std::string> receives) : chunks(std::move(receives)) {}

    // Returns a chunk whole or throws, so a test decides exactly which bytes arrive together.
    int Receive(char* buffer, int size) override
    {
        if (next == chunks.size())
            throw CSocketException(SocketReadError, nullptr);
        // The position moves on before the time-out is thrown, so a further receive would get the
        // bytes that came late.
        const std::string& chunk = chunks[next++];
        if (chunk.empty())
            throw CSocketException(SocketReadError,
                                   "Socket Read Error: no answer from the server within 1 second.");
        // A chunk is never split, so it has to fit into the reader's buffer.
        EXPECT_LE(chunk.size(), static_cast<std::size_t>(size));
        chunk.copy(buffer, chunk.size());
        return static_cast<int>(chunk.size());
    }
    void Send(const char*, std::size_t) override {}

  private:
    std::vector<std::string> chunks;
    std::size_t next = 0;
};

CMailSocket ReaderOf(std::vector<std::string> receives)
{
    return CMailSocket(std::make_unique<CChunkStream>(std::move(receives)));
}

// The first receive holds a whole line and the start of the next. After the first read "early" is
// left over; the second read joins it with " bytes" from the second receive and leaves nothing.
TEST(LineReaderTest, TellsWhetherReceivedBytesWaitUnread)
{
    CMailSocket reader = ReaderOf({"+OK begin TLS\r\nearly", " bytes\r\n"});
    char line[513];
    EXPECT_FALSE(reader.HasUnreadBytes());
    reader.ReadLine(line, sizeof line);
    EXPECT_STREQ(line, "+OK begin TLS");
    EXPECT_TRUE(reader.HasUnreadBytes()) << "bytes sent before the switch must not pass for protected ones";
    reader.ReadLine(line, sizeof line);
    EXPECT_STREQ(line, "early bytes");
    EXPECT_FALSE(reader.HasUnreadBytes());
}

// An empty string among the receives stands for the time-out; the chunk after it holds the late
// bytes.
struct CLateBytesCase
{
    const char* name;
    std::vector<std::string> receives;
    std::vector<std::string> lines; // read before the failure
};

// The bytes after a failed read answer what the failed read waited for: a
// reader that went on with them would give them out as the next line.
const CLateBytesCase lateBytesCases[] = {
    {"TimeOutInALine", {"+OK 1 ui", "", "d-1\r\n+OK\r\n"}, {}},
    {"TimeOutBetweenLines", {"+OK\r\n", "", "+OK 1 uid-1\r\n"}, {"+OK"}},
    {"TimeOutAfterAFullPiece", {std::string(512, 'x'), "", "\r\n+OK\r\n"}, {std::string(512, 'x')}},
};

class LateBytesTest : public testing::TestWithParam<CLateBytesCase>
{
};

// The second failing read is the telling one. Had the reader gone back to the stream in
// TimeOutInALine, it would have received "d-1" and returned a line made of leftovers. The repeated
// time-out message shows that the first failure is kept.
TEST_P(LateBytesTest, AfterAFailedReadEveryReadFailsTheSameWay)
{
    CMailSocket reader = ReaderOf(GetParam().receives);
    char line[513];
    for (const std::string& expected : GetParam().lines)
    {
        reader.ReadLine(line, sizeof line);
        EXPECT_EQ(line, expected);
    }
    for (int read = 0; read < 2; ++read)
    {
        const CSocketException failed =
            ExceptionOf<CSocketException>([&] { reader.ReadLine(line, sizeof line); });
        EXPECT_STREQ(failed.message, "Socket Read Error: no answer from the server within 1 second.");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LateBytesTest, testing::ValuesIn(lateBytesCases), CaseName());

// A lookup that answers only when the test lets it, as a resolver that gets
// no answer from its name server; after 10 seconds it gives up by itself, so
// that a caller that waits for it fails the test instead of hanging it.
struct CHeldLookUp
{
    // Guards the two flags, which the lookup and the test both use.
    std::mutex mutex;
    // Serves both directions: the test signals released, the lookup signals returned.
    std::condition_variable changed;
    bool released = false;
    bool returned = false;
};

// The lookup would hold out for 10 seconds, but the time-out is 1, so ResolveHost has to give up
// while the lookup is still running.
TEST(ResolveHostTest, LookUpThatHangsIsGivenUpAfterTheTimeOut)
{
    // Shared and captured by value, because the lookup goes on after ResolveHost has thrown and
    // must still find its mutex and flags.
    auto held = std::make_shared<CHeldLookUp>();
    const SocketSystem::NameLookUp hanging = [held](const char*, std::uint32_t*)
    {
        std::unique_lock<std::mutex> lock(held->mutex);
        // Waiting releases the mutex, which lets the test set released in the meantime.
        held->changed.wait_for(lock, std::chrono::seconds(10), [&] { return held->released; });
        held->returned = true;
        held->changed.notify_all();
        return false;
    };
    const CSocketException unanswered =
        ExceptionOf<CSocketException>([&] { ResolveHost("mail.example.net", 110, 1, hanging); });
    EXPECT_EQ(unanswered.code, SocketConnectError);
    EXPECT_STREQ(
        unanswered.message,
        "Unable to connect to server mail.example.net. Port 110: no answer from the name server within 1 "
        "second.");

    // Lets the lookup finish and waits until it says so, so that it does not linger into later
    // tests. The wait below gives up the mutex, which the lookup needs in order to wake and set
    // returned.
    std::unique_lock<std::mutex> lock(held->mutex);
    held->released = true;
    held->changed.notify_all();
    EXPECT_TRUE(held->changed.wait_for(lock, std::chrono::seconds(10), [&] { return held->returned; }));
}

// The lookup goes first, and its address is taken as it stands. Only when it fails is the host
// read as a dotted address, and when that fails too the host counts as not found.
TEST(ResolveHostTest, TakesTheLookedUpAddressElseTheDottedOne)
{
    const SocketSystem::NameLookUp finding = [](const char* host, std::uint32_t* address)
    {
        *address = 0x0100007f;
        return std::string(host) == "mail.example.net";
    };
    EXPECT_EQ(ResolveHost("mail.example.net", 110, 1, finding), 0x0100007fu);
    const SocketSystem::NameLookUp failing = [](const char*, std::uint32_t*) { return false; };
    std::uint32_t dotted = 0;
    // An assertion, since the comparison below means nothing without a parsed address.
    ASSERT_TRUE(SocketSystem::ParseDotted("10.1.2.3", &dotted));
    EXPECT_EQ(ResolveHost("10.1.2.3", 110, 1, failing), dotted);
    const CSocketException unknown =
        ExceptionOf<CSocketException>([&] { ResolveHost("nowhere", 110, 1, failing); });
    EXPECT_EQ(unknown.code, SocketConnectError);
    EXPECT_STREQ(unknown.message, "Unable to connect to server nowhere. Port 110: host not found.");
}

using ConnectTest = SocketTest;

TEST_F(ConnectTest, ConnectsToDottedAddress)
{
    CScriptedServer server({"+OK\r\n"}, Ending::Close);
    std::unique_ptr<CMailSocket> socket = ConnectTo(server.Port());
    char line[16];
    socket->ReadLine(line, sizeof line);
    EXPECT_STREQ(line, "+OK");
}

// Nothing listens on the port, so the system refuses at once. The message has to name server, port
// and reason.
TEST_F(ConnectTest, RefusedConnectNamesServer)
{
    const unsigned short port = UnusedLoopbackPort();
    const CSocketException refused = ExceptionOf<CSocketException>([&] { ConnectTo(port); });
    EXPECT_EQ(refused.code, SocketConnectError);
    EXPECT_EQ(std::string(refused.message), "Call to connect failed: Server 127.0.0.1. Port " +
                                                std::to_string(port) + ": connection refused.");
}

TEST_F(ConnectTest, UnresolvableHostNamesServer)
{
    // Only with a resolver of the test's own: the name must not reach a real
    // DNS server.
    if (std::getenv("QUORBINET_PRIVATE_RESOLVER") == nullptr)
        GTEST_SKIP() << "QUORBINET_PRIVATE_RESOLVER is not set";
    const CSocketException unknown =
        ExceptionOf<CSocketException>([] { CMailSocket::Connect("no-such-host.invalid", 110, 10); });
    EXPECT_EQ(unknown.code, SocketConnectError);
    EXPECT_STREQ(unknown.message,
                 "Unable to connect to server no-such-host.invalid. Port 110: host not found.");
}

// The system may still accept a few connections into the listener's queue, and how many varies. So
// up to 8 are tried with 1 second each, and the first that gets no answer ends the test.
TEST_F(ConnectTest, UnansweredConnectTimesOut)
{
    CFullListener listener;
    // Keeps the accepted connections open, so that they go on filling the queue.
    std::vector<std::unique_ptr<CMailSocket>> queued;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        try
        {
            queued.push_back(ConnectTo(listener.Port(), 1));
        }
        catch (const CSocketException& exception)
        {
            EXPECT_EQ(exception.code, SocketConnectError);
            EXPECT_EQ(std::string(exception.message), "Call to connect failed: Server 127.0.0.1. Port " +
                                                          std::to_string(listener.Port()) +
                                                          ": no answer from the server within 1 second.");
            return;
        }
    }
    // Reached only if all 8 attempts connected.
    FAIL() << "every connect was answered";
}

using TimeOutTest = SocketTest;

// The connection stands but no byte comes, so the read must end by its own time-out, with a
// message that differs from that of a closed connection.
TEST_F(TimeOutTest, SilentServerTimesOutRead)
{
    CScriptedServer server({}, Ending::Stall);
    std::unique_ptr<CMailSocket> socket = ConnectTo(server.Port(), 1);
    char line[513];
    const CSocketException silent =
        ExceptionOf<CSocketException>([&] { socket->ReadLine(line, sizeof line); });
    EXPECT_EQ(silent.code, SocketReadError);
    EXPECT_STREQ(silent.message, "Socket Read Error: no answer from the server within 1 second.");
}

// Once the buffers between the two ends are full, the write cannot go on. It must then fail by
// time-out and with the write error code, not the read one.
TEST_F(TimeOutTest, ServerThatStopsReadingTimesOutWrite)
{
    CScriptedServer server({}, Ending::Stall, 4096);
    std::unique_ptr<CMailSocket> socket = ConnectTo(server.Port(), 1);
    // Far more than the system buffers of both ends together.
    const std::string text(32 * 1024 * 1024, 'w');
    const CSocketException stuck = ExceptionOf<CSocketException>([&] { socket->WriteText(text.c_str()); });
    EXPECT_EQ(stuck.code, SocketWriteError);
    EXPECT_STREQ(stuck.message, "Socket Write Error: the server took no data within 1 second.");
}

using WriteTest = SocketTest;

// WriteText sends its text as it is, while WriteLine adds CRLF, also to an empty text. That makes
// "abc" and "USER alice" run together on one line.
TEST_F(WriteTest, WriteLineEndsTextWithCrLf)
{
    CScriptedServer server({}, Ending::Record);
    std::unique_ptr<CMailSocket> socket = ConnectTo(server.Port());
    socket->WriteText("abc");
    socket->WriteLine("USER alice");
    socket->WriteLine("");
    // Closes the connection before the record is compared, so that nothing more can follow.
    socket.reset();
    EXPECT_EQ(server.Received(), "abcUSER alice\r\n\r\n");
}

// More than 4 MiB, too much to count on a single send taking it all. The text is a row of rising
// numbers, so a lost, repeated or swapped part would change it.
TEST_F(WriteTest, LongTextArrivesWhole)
{
    std::string text;
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
        text += std::to_string(i) + ' ';
    CScriptedServer server({}, Ending::Record);
    std::unique_ptr<CMailSocket> socket = ConnectTo(server.Port());
    socket->WriteText(text.c_str());
    socket.reset();
    EXPECT_EQ(server.Received(), text);
}

TEST_F(WriteTest, WriteToClosedConnectionFails)
{
    CScriptedServer server({"bye\r\n"}, Ending::Close);
    std::unique_ptr<CMailSocket> socket = ConnectTo(server.Port());
    char line[16];
    socket->ReadLine(line, sizeof line);
    // This read meets the close, so the writes below start only after the server has closed its
    // side.
    EXPECT_THROW(socket->ReadLine(line, sizeof line), CSocketException);

    // The first write after the close can still be taken; the peer's reset
    // fails a later one.
    const std::string block(64 * 1024, 'z');
    const CSocketException failed = ExceptionOf<CSocketException>(
        [&]
        {
            // Up to 100 blocks of 64 KiB, 6.25 MiB in all, give the reset time to arrive; the
            // first write that fails ends the loop.
            for (int i = 0; i < 100; ++i)
                socket->WriteText(block.c_str());
        });
    EXPECT_EQ(failed.code, SocketWriteError);
    EXPECT_STREQ(failed.message, "Socket Write Error");
}
// The count goes from 0 to 2 with two starts, to 1 with the first stop and to 0 with the second. A
// connection made at count 1 has to work.
TEST(WinSockUsersTest, LibraryStaysStartedUntilLastUserStops)
{
    // The counts below hold only from 0, so a user left over from another test stops this one
    // here.
    ASSERT_EQ(WinSockUserCount(), 0);
    EXPECT_EQ(StartWinSock(g_activityLog), 1);
    EXPECT_EQ(StartWinSock(g_activityLog), 1);
    EXPECT_EQ(StopWinSock(), 1);
    EXPECT_EQ(WinSockUserCount(), 1);
    {
        // Server and socket live in an inner block, so both are gone before the last stop.
        CScriptedServer server({"+OK\r\n"}, Ending::Close);
        std::unique_ptr<CMailSocket> socket = ConnectTo(server.Port());
        char line[16];
        socket->ReadLine(line, sizeof line);
        EXPECT_STREQ(line, "+OK");
    }
    EXPECT_EQ(StopWinSock(), 1);
    EXPECT_EQ(WinSockUserCount(), 0);
#ifdef _WIN32
    // Stopped for real: no socket can be created.
    const CSocketException stopped =
        ExceptionOf<CSocketException>([] { CMailSocket::Connect("127.0.0.1", 110, 10); });
    EXPECT_STREQ(stopped.message, "Socket Connect Error");
#endif
    // A stop without a start still returns 1 and leaves the count at 0 instead of taking it below.
    EXPECT_EQ(StopWinSock(), 1);
    EXPECT_EQ(WinSockUserCount(), 0);
}
} // namespace
