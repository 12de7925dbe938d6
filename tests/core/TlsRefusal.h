// The cases of a STARTTLS (or STLS) that cannot go ahead, written as
// dialogues with a scripted server, and their check: the login fails with the
// case's text, the session is left broken, and the client sent only the
// case's clear text before any handshake, never the password.
#ifndef QUORBINET_TESTS_CORE_TLSREFUSAL_H
#define QUORBINET_TESTS_CORE_TLSREFUSAL_H

#include "protocols/MessageException.h"
#include "protocols/SocketException.h"
#include "protocols/TlsStream.h"
#include "settings/GlobalSettings.h"
#include "tests/core/Dialogue.h"
#include "tests/core/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct CTlsRefusalCase
{
    const char* name;
    std::vector<std::string> dialogue;
    CScriptedServer::Ending ending;
    // The text of the failure.
    std::string failure;
    // What the client sent in the clear.
    std::string clearText;
};

inline const char kHandshakeFailedAtLoopback[] =
    "TLS Error: no secure connection to server 127.0.0.1: the connection failed during the handshake.";

// Logs in as alice with the password "secret" on a Session in STARTTLS mode.
template <typename Session> void ExpectTlsRefusedBeforeLogin(const CTlsRefusalCase& c)
{
    const CDialogue dialogue(c.dialogue);
    CScriptedServer server(dialogue.serverChunks, c.ending);
    {
        Session session(g_activityLog, 1);
        session.tls.mode = TlsStartTls;
        try
        {
            session.Login("127.0.0.1", server.Port(), "alice", "secret");
            ADD_FAILURE() << "the login went on";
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
    // The TLS handshake starts with the byte 0x16.
    EXPECT_EQ(received.substr(0, received.find('\x16')), c.clearText);
    EXPECT_EQ(received.find("secret"), std::string::npos);
}

#endif
