// STLS against scripted servers, for what a real server never does: not
// offering it, refusing it, text slipped in after its positive reply, a
// handshake that never comes, a record cut short. With TLS required, no user
// name or password ever goes out in the clear.
#include "protocols/Pop3Session.h"

#include "protocols/MessageException.h"
#include "protocols/TlsStream.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/TestSupport.h"
#include "tests/core/TlsRefusal.h"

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

const char kNotOffered[] =
    "POP3 Login Error: server 127.0.0.1 does not offer STLS; the account requires TLS.";

// clang-format off
const CTlsRefusalCase kRefusals[] = {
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
     Ending::Record, kHandshakeFailedAtLoopback, "CAPA\r\nSTLS\r\n"},
    {"ClosedInsteadOfTheHandshake", {"S: +OK POP3 server ready",
                     "C: CAPA", "S: +OK", "S: STLS", "S: .",
                     "C: STLS", "S: +OK Begin TLS negotiation"},
     Ending::Hangup, kHandshakeFailedAtLoopback, "CAPA\r\nSTLS\r\n"},
};
// clang-format on

class StlsRefusalTest : public Pop3StlsTest, public testing::WithParamInterface<CTlsRefusalCase>
{
};

TEST_P(StlsRefusalTest, FailsTheLoginBeforeAnyPasswordIsSent)
{
    ExpectTlsRefusedBeforeLogin<CPop3Session>(GetParam());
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
        EXPECT_STREQ(failure.message, kHandshakeFailedAtLoopback);
    }
}
} // namespace
