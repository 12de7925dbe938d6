// STLS against scripted servers, for what a real server never does: not
// offering it, refusing it, text slipped in after its positive reply, a
// handshake that never comes, a record cut short. With TLS required, no user
// name or password ever goes out in the clear.
#include "protocols/Pop3Session.h"

#include "protocols/MessageException.h"
#include "protocols/TlsStream.h"
#include "tests/core/Dialogue.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Ending = CScriptedServer::Ending;

class Pop3StlsTest : public LoopbackTest
{
  protected:
    Pop3StlsTest() : LoopbackTest(LogTroubleshooting) {}
};

// What the client sent before its TLS handshake (whose first byte is 0x16).
std::string ClearText(const std::string& received)
{
    return received.substr(0, received.find('\x16'));
}

struct CRefusalCase
{
    const char* name;
    std::vector<std::string> dialogue;
    Ending ending;
    // The text of the failure.
    std::string failure;
    // What the client sent in the clear.
    std::string clearText;
};

const char kNotOffered[] =
    "POP3 Login Error: server 127.0.0.1 does not offer STLS; the account requires TLS.";
const char kHandshakeFailed[] =
    "TLS Error: no secure connection to server 127.0.0.1: the connection failed during the handshake.";

// clang-format off
const CRefusalCase kRefusals[] = {
    {"NotOffered", {"S: +OK POP3 server ready",
                    "C: CAPA", "S: +OK", "S: USER", "S: SASL PLAIN", "S: ."},
     Ending::Record, kNotOffered, "CAPA\r\n"},
    {"NotOfferedButNamedInAnotherLine", {"S: +OK POP3 server ready",
                    "C: CAPA", "S: +OK", "S: IMPLEMENTATION STLS-free", "S: XSTLS", "S: ."},
     Ending::Record, kNotOffered, "CAPA\r\n"},
    {"CapaRefused", {"S: +OK POP3 server ready",
                     "C: CAPA", "S: -ERR unknown command"},
     Ending::Record, kNotOffered, "CAPA\r\n"},
    {"StlsRefused", {"S: +OK POP3 server ready",
                     "C: CAPA", "S: +OK", "S: stls", "S: .",
                     "C: STLS", "S: -ERR not now"},
     Ending::Record, "POP3 Login Error: server 127.0.0.1 refused STLS; the account requires TLS.",
     "CAPA\r\nSTLS\r\n"},
    // The injected line comes in the same packet as the reply to STLS; read
    // as the reply to the next command, it would pass for the server's own.
    {"InjectedAfterThePositiveReply", {"S: +OK POP3 server ready",
                     "C: CAPA", "S: +OK", "S: STLS", "S: .",
                     "C: STLS", "S: +OK Begin TLS negotiation", "S: +OK injected"},
     Ending::Record, kHandshakeFailed, "CAPA\r\nSTLS\r\n"},
    {"ClosedInsteadOfTheHandshake", {"S: +OK POP3 server ready",
                     "C: CAPA", "S: +OK", "S: STLS", "S: .",
                     "C: STLS", "S: +OK Begin TLS negotiation"},
     Ending::Hangup, kHandshakeFailed, "CAPA\r\nSTLS\r\n"},
};
// clang-format on

class StlsRefusalTest : public Pop3StlsTest, public testing::WithParamInterface<CRefusalCase>
{
};

TEST_P(StlsRefusalTest, FailsTheLoginBeforeAnyPasswordIsSent)
{
    const CRefusalCase& c = GetParam();
    const CDialogue dialogue(c.dialogue);
    CScriptedServer server(dialogue.serverChunks, c.ending);
    {
        CPop3Session session(g_activityLog, 1);
        session.tls.mode = TlsStartTls;
        try
        {
            session.Login("127.0.0.1", server.Port(), "alice", "secret");
            FAIL() << "the login went on";
        }
        catch (const CMessageException& failure)
        {
            EXPECT_EQ(failure.message, c.failure);
        }
        catch (const CSocketException& failure)
        {
            EXPECT_EQ(failure.message, c.failure);
        }
        EXPECT_TRUE(session.IsBroken());
    }
    const std::string received = server.Received();
    EXPECT_EQ(ClearText(received), c.clearText);
    EXPECT_EQ(received.find("secret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, StlsRefusalTest, testing::ValuesIn(kRefusals), CaseName());

// Implicit TLS: the server's first record breaks off, then the connection.
TEST_F(Pop3StlsTest, ARecordCutShortFailsTheHandshake)
{
    CScriptedServer server({std::string("\x16\x03\x03\x00\x40\x02\x00", 7)}, Ending::Close);
    CPop3Session session(g_activityLog, 1);
    session.tls.mode = TlsImplicit;
    try
    {
        session.Login("127.0.0.1", server.Port(), "alice", "secret");
        FAIL() << "the login went on";
    }
    catch (const CSocketException& failure)
    {
        EXPECT_STREQ(failure.message, kHandshakeFailed);
    }
}
} // namespace
