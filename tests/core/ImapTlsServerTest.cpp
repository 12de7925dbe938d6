// The IMAP4 session and account over TLS against the tests' Dovecot: implicit
// TLS and STARTTLS, and certificate faults failing the login.
#include "protocols/ImapSession.h"

#include "accounts/ImapAccount.h"
#include "base/TextHelpers.h"
#include "protocols/MessageException.h"
#include "protocols/TlsStream.h"
#include "tests/core/TestMailServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The fetch test compares author, subject and body with this text piece by piece, so a change here
// has to be repeated in those expectations.
const char kMessage[] = "From: Ann <ann@example.org>\r\nSubject: secure\r\n\r\nSent over TLS.\r\n";

class ImapTlsServerTest : public LoopbackTest
{
  protected:
    // The login tests below run on loopback addresses, with one fixture shared by sessions and
    // accounts.
    ImapTlsServerTest() : LoopbackTest(LogTroubleshooting) {}

    // Implicit TLS speaks TLS from the first byte and so needs the IMAPS port. STARTTLS begins as
    // plain IMAP, so that mode gets the ordinary port.
    unsigned short PortOf(std::int32_t mode) const
    {
        return mode == TlsImplicit ? server.ImapsPort() : server.ImapPort();
    }

    // A session in mode that trusts the test CA.
    CImapSession& NewSession(std::int32_t mode)
    {
        // The vector holds pointers, so the reference returned stays valid when a later call makes
        // the vector grow. The session lives until the fixture is destroyed.
        sessions.emplace_back(std::make_unique<CImapSession>(g_activityLog, 10));
        sessions.back()->tls.mode = mode;
        // The CA has to be in place before Login, because the certificate is checked during the
        // handshake.
        sessions.back()->tls.caFile = server.CertificateFile("ca.pem");
        return *sessions.back();
    }

    // Declared before the sessions, so it is destroyed after them: members go in reverse order.
    CTestMailServer server = CTestMailServer::FromEnvironment();
    std::vector<std::unique_ptr<CImapSession>> sessions;
};

TEST_F(ImapTlsServerTest, ChecksAndFetchesOverImplicitTlsAndStartTls)
{
    // One mailbox serves both rounds. The second round expects one message again, so the first
    // must leave it on the server.
    CTestMailbox mailbox = server.CreateMailbox("imap-tls", "private matters");
    mailbox.Put(kMessage);
    for (const std::int32_t mode : {TlsImplicit, TlsStartTls})
    {
        SCOPED_TRACE(mode);
        CImapSession& session = NewSession(mode);
        session.Login("127.0.0.1", PortOf(mode), mailbox.User().c_str(), mailbox.Password().c_str());
        EXPECT_EQ(session.MessageCount(), 1);
        int start = 1, size = 0;
        char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
        // An assertion, because uid has no initial value and FetchText below reads what this call
        // stored in it. The size reported here also sets the limit for that fetch.
        ASSERT_EQ(session.FetchNextHeader(&start, uid, author, subject, date, &size), 1);
        EXPECT_STREQ(author, "Ann <ann@example.org>");
        EXPECT_STREQ(subject, "secure");
        std::string text;
        ASSERT_EQ(session.FetchText(100, uid, text, size + 1), 1);
        EXPECT_EQ(text, "Sent over TLS.\r\n");
        session.Logout();
    }
}

// The loopback address chooses the certificate the server presents, such as expired.pem at
// 127.0.0.2. Two hosts in two modes make four logins, and both modes must give the same error.
TEST_F(ImapTlsServerTest, CertificateFaultsFailTheLoginWithTheirReason)
{
    const CTestMailbox mailbox = server.CreateMailbox("imap-tls-faults", "not to be sent");
    const struct
    {
        const char* host;
        const char* certificate;
        const char* reason;
    } cases[] = {
        {"127.0.0.2", "expired.pem", "it has expired or is not yet valid"},
        {"127.0.0.4", "selfsigned.pem", "it is not issued by a trusted authority"},
    };
    for (const auto& c : cases)
    {
        for (const std::int32_t mode : {TlsImplicit, TlsStartTls})
        {
            SCOPED_TRACE(std::string(c.host) + " mode " + std::to_string(mode));
            CImapSession& session = NewSession(mode);
            // The fault has to surface as a connect error of the socket layer, carrying the
            // certificate's reason in its text.
            const auto refused = ExceptionOf<CSocketException>(
                [&]
                { session.Login(c.host, PortOf(mode), mailbox.User().c_str(), mailbox.Password().c_str()); });
            EXPECT_EQ(refused.code, SocketConnectError);
            // The fingerprint is worked out from the certificate file itself, so the message must
            // name the very certificate that was presented.
            EXPECT_EQ(std::string(refused.message),
                      std::string("TLS Error: the certificate of server ") + c.host +
                          " is refused: " + c.reason + ". SHA-256 " +
                          PemFingerprint(server.CertificateFile(c.certificate)) + ".");
        }
    }
}

// The account's security values and the extra CA file reach its session.
TEST_F(ImapTlsServerTest, AccountConnectsAsItsSecuritySays)
{
    CTestMailbox mailbox = server.CreateMailbox("imap-tls-account", "by the account");
    mailbox.Put(kMessage);
    // No caFile is set on the session here; the test CA comes in through this global setting,
    // which must be filled before the mailbox is opened.
    CopyText(g_settings.ExtraCaFile, server.CertificateFile("ca.pem").c_str(), sizeof g_settings.ExtraCaFile);
    for (const std::int32_t mode : {TlsImplicit, TlsStartTls})
    {
        SCOPED_TRACE(mode);
        CImapAccount account;
        CopyText(account.MailServer, "127.0.0.1", sizeof account.MailServer);
        // Port and security are set as a pair, since the account is given a port that speaks just
        // one of the two modes.
        account.Port = PortOf(mode);
        account.MailServerSecurity = mode;
        CopyText(account.Profile, mailbox.User().c_str(), sizeof account.Profile);
        CopyText(account.MailPassword, mailbox.Password().c_str(), sizeof account.MailPassword);
        ASSERT_EQ(account.Initialise(), 1);
        // An assertion, because the lines below go through account.session.
        ASSERT_NE(account.OpenMailbox(nullptr, 0), nullptr);
        EXPECT_EQ(account.session->MessageCount(), 1);
        EXPECT_EQ(account.session->tls.mode, mode);
        account.Shutdown();
    }
}
} // namespace
