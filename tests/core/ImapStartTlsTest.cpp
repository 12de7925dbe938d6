// STARTTLS of the IMAP4 session against scripted servers, for what a real
// server never does: not offering it, refusing it, text slipped in after its
// OK, a handshake that never comes. With TLS required, no LOGIN ever goes
// out in the clear.
#include "protocols/ImapSession.h"

#include "tests/core/TestSupport.h"
#include "tests/core/TlsRefusal.h"

#include <gtest/gtest.h>

namespace
{
using Ending = CScriptedServer::Ending;

const char kNotOffered[] =
    "IMap4 Login Error: server 127.0.0.1 does not offer STARTTLS; the account requires TLS.";

// clang-format off
const CTlsRefusalCase kRefusals[] = {
    {"NotOffered", {"S: * OK IMAP4rev1 ready",
                    "C: A0001 CAPABILITY", "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN",
                                           "S: A0001 OK CAPABILITY completed"},
     Ending::Record, kNotOffered, "A0001 CAPABILITY\r\n"},
    // Only the greeting names it, where anyone on the way could have put it.
    {"NamedOnlyInTheGreeting", {"S: * OK [CAPABILITY IMAP4rev1 STARTTLS] ready",
                    "C: A0001 CAPABILITY", "S: * CAPABILITY IMAP4rev1 XSTARTTLS STARTTLS-free",
                                           "S: A0001 OK CAPABILITY completed"},
     Ending::Record, kNotOffered, "A0001 CAPABILITY\r\n"},
    {"CapabilityRefused", {"S: * OK IMAP4rev1 ready",
                    "C: A0001 CAPABILITY", "S: * CAPABILITY IMAP4rev1 STARTTLS",
                                           "S: A0001 BAD not now"},
     Ending::Record, kNotOffered, "A0001 CAPABILITY\r\n"},
    {"StartTlsRefused", {"S: * OK IMAP4rev1 ready",
                    "C: A0001 CAPABILITY", "S: * capability imap4rev1 starttls logindisabled",
                                           "S: A0001 OK CAPABILITY completed",
                    "C: A0002 STARTTLS",   "S: A0002 NO not today"},
     Ending::Record, "IMap4 Login Error: server 127.0.0.1 refused STARTTLS; the account requires TLS.",
     "A0001 CAPABILITY\r\nA0002 STARTTLS\r\n"},
    // The injected lines come in the same packet as the OK to STARTTLS; read
    // as the replies to the next commands, they would pass for the server's
    // own.
    {"InjectedAfterTheOk", {"S: * OK IMAP4rev1 ready",
                    "C: A0001 CAPABILITY", "S: * CAPABILITY IMAP4rev1 STARTTLS",
                                           "S: A0001 OK CAPABILITY completed",
                    "C: A0002 STARTTLS",   "S: A0002 OK Begin TLS negotiation now",
                                           "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN",
                                           "S: A0003 OK CAPABILITY completed",
                                           "S: A0004 OK LOGIN completed"},
     Ending::Record, kHandshakeFailedAtLoopback, "A0001 CAPABILITY\r\nA0002 STARTTLS\r\n"},
    {"ClosedInsteadOfTheHandshake", {"S: * OK IMAP4rev1 ready",
                    "C: A0001 CAPABILITY", "S: * CAPABILITY IMAP4rev1 STARTTLS",
                                           "S: A0001 OK CAPABILITY completed",
                    "C: A0002 STARTTLS",   "S: A0002 OK Begin TLS negotiation now"},
     Ending::Hangup, kHandshakeFailedAtLoopback, "A0001 CAPABILITY\r\nA0002 STARTTLS\r\n"},
};
// clang-format on

class ImapStartTlsRefusalTest : public LoopbackTest, public testing::WithParamInterface<CTlsRefusalCase>
{
  protected:
    ImapStartTlsRefusalTest() : LoopbackTest(LogTroubleshooting) {}
};

TEST_P(ImapStartTlsRefusalTest, FailsTheLoginBeforeAnyLoginIsSent)
{
    ExpectTlsRefusedBeforeLogin<CImapSession>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ImapStartTlsRefusalTest, testing::ValuesIn(kRefusals), CaseName());
} // namespace
