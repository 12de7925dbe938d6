#include "protocols/ProtocolSession.h"

#include "base/TextHelpers.h"
#include "settings/GlobalSettings.h"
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
        session.socket = CMailSocket::Connect("127.0.0.1", server.Port());
    }

    void Disconnect()
    {
        delete session.socket;
        session.socket = nullptr;
    }

    CProtocolSession session;
};

struct TrafficCase
{
    std::int32_t logTraffic;
    std::vector<std::string> logLines;
};

class TrafficLogTest : public ProtocolSessionTest, public testing::WithParamInterface<TrafficCase>
{
};

TEST_P(TrafficLogTest, CommandAndReplyShareTheLineAndAreLoggedOnlyWhenAsked)
{
    CScriptedServer server({"+OK ready\r\n"}, Ending::Record);
    Connect(server);
    session.logTraffic = GetParam().logTraffic;

    CopyText(session.line, "NOOP", sizeof session.line);
    session.SendCommand();
    session.ReadReply();
    EXPECT_STREQ(session.line, "+OK ready");
    Disconnect();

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
    std::vector<std::string> replies(exchanges, "+OK\r\n");
    replies.insert(replies.begin(), "+OK ready\r\n");
    CScriptedServer server(replies, Ending::Record);
    Connect(server);
    session.ReadReply();
    for (int i = 0; i < exchanges; ++i)
    {
        CopyText(session.line, "STAT", sizeof session.line);
        session.SendCommand();
        session.ReadReply();
    }
    Disconnect();
    EXPECT_EQ(server.ReceivedPieces(), std::vector<std::string>(exchanges, "STAT\r\n"));
}

TEST_F(ProtocolSessionTest, ReplyLineHoldsAtMost512Characters)
{
    CScriptedServer server({std::string(600, 'r') + "\r\n"}, Ending::Close);
    Connect(server);
    session.ReadReply();
    EXPECT_EQ(std::strlen(session.line), 512u);
    session.ReadReply();
    EXPECT_EQ(std::strlen(session.line), 88u);
}
} // namespace
