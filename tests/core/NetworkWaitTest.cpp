// Network waits with a wait hook and a network deadline: the hook's work runs
// while a server keeps a socket waiting, an abandoning hook ends the wait, and
// the deadline ends a reading that each single wait would let go on.
#include "base/NetworkWait.h"
#include "base/ActivityLog.h"
#include "protocols/MailSocket.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{
using Ending = CScriptedServer::Ending;
using Clock = std::chrono::steady_clock;

// Counts its calls; abandons every wait from the given call on.
class CCountingHook : public CWaitHook
{
  public:
    explicit CCountingHook(int abandonFrom) : abandonAt(abandonFrom) { InstallWaitHook(this); }
    ~CCountingHook() override { InstallWaitHook(nullptr); }
    CCountingHook(const CCountingHook&) = delete;
    CCountingHook& operator=(const CCountingHook&) = delete;

    void RunPendingWork() override { ++calls; }
    bool IsAbandoned() const override { return abandonAt > 0 && calls >= abandonAt; }

    int calls = 0;

  private:
    int abandonAt;
};

class NetworkWaitTest : public LoopbackTest
{
  protected:
    NetworkWaitTest() : LoopbackTest(LogNormal) {}

    static CSocketException ReadFailure(CMailSocket& socket)
    {
        char line[513];
        return ExceptionOf<CSocketException>([&] { socket.ReadLine(line, sizeof line); });
    }
};

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST_F(NetworkWaitTest, HookRunsWhileTheServerIsSilentAndTheTimeOutStillHolds)
{
    CScriptedServer server({}, Ending::Stall);
    const CCountingHook hook(0);
    std::unique_ptr<CMailSocket> socket = CMailSocket::Connect("127.0.0.1", server.Port(), 1);
    const CSocketException silent = ReadFailure(*socket);
    EXPECT_STREQ(silent.message, "Socket Read Error: no answer from the server within 1 second.");
    EXPECT_GT(hook.calls, 5);
}

TEST_F(NetworkWaitTest, AbandoningHookEndsTheWaitAtOnce)
{
    CScriptedServer server({}, Ending::Stall);
    const CCountingHook hook(3);
    std::unique_ptr<CMailSocket> socket = CMailSocket::Connect("127.0.0.1", server.Port(), 30);
    const Clock::time_point start = Clock::now();
    const CSocketException stopped = ReadFailure(*socket);
    EXPECT_EQ(stopped.code, SocketReadError);
    EXPECT_STREQ(stopped.message, "Socket Read Error. The check was stopped.");
    EXPECT_LT(SecondsSince(start), 10.0);
    // Nothing more is waited for once abandoned, connects included.
    const CSocketException refused =
        ExceptionOf<CSocketException>([&] { CMailSocket::Connect("127.0.0.1", server.Port(), 30); });
    EXPECT_EQ(refused.code, SocketConnectError);
    EXPECT_EQ(std::string(refused.message), "Call to connect failed: Server 127.0.0.1. Port " +
                                                std::to_string(server.Port()) + ". The check was stopped.");
}

// A server that dribbles a line at a time, each well within the time-out,
// and never ends its reply.
TEST_F(NetworkWaitTest, DeadlineEndsAReplyThatEveryWaitWouldLetGoOn)
{
    std::vector<std::string> chunks(200, "+OK still going\r\n");
    CScriptedServer server(chunks, Ending::Stall);
    const CNetworkDeadline deadline(1);
    std::unique_ptr<CMailSocket> socket = CMailSocket::Connect("127.0.0.1", server.Port(), 30);
    const Clock::time_point start = Clock::now();
    char line[513];
    const CSocketException overdue = ExceptionOf<CSocketException>(
        [&]
        {
            for (;;)
                socket->ReadLine(line, sizeof line);
        });
    EXPECT_STREQ(overdue.message,
                 "Socket Read Error. The server kept the check of the account beyond 1 second.");
    EXPECT_LT(SecondsSince(start), 10.0);
}

} // namespace
