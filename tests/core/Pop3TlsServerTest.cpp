// The POP3 session over TLS against the tests' Dovecot: implicit TLS and
// STLS, and the certificate checks against the certificates that its local
// addresses serve.
#include "protocols/Pop3Session.h"

#include "protocols/MessageException.h"
#include "protocols/TlsStream.h"
#include "tests/core/TestMailServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The blank line ends the header, so the fetch test expects "secure" as the subject and "Sent over
// TLS." with its line end as the text.
const char kMessage[] = "Subject: secure\r\n\r\nSent over TLS.\r\n";

// The DER bytes of the first certificate of a PEM file.
std::vector<unsigned char> ReadPemCertificate(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const std::size_t from = text.find(begin) + begin.size();
    const std::size_t to = text.find("-----END CERTIFICATE-----", from);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> der;
    unsigned bits = 0;
    int count = 0;
    // Base64 by hand: each character adds six bits at the low end, and a byte is taken as soon as
    // eight are waiting. "MII" has the values 12, 8, 8: after two characters bits is 776 and count
    // 12, so 776 >> 4 gives 0x30 and four bits wait; the third makes ten, and the shift by 2
    // leaves 0x82 in the low byte.
    for (std::size_t i = from; i < to; ++i)
    {
        // Line breaks and the closing '=' signs are not in the alphabet and are passed over. The
        // two or four bits still waiting at the end of padded text are filler and are not stored.
        const std::size_t value = alphabet.find(text[i]);
        if (value == std::string::npos)
            continue;
        // Old bits run off the top of the unsigned value without harm, because fewer than eight of
        // them are still needed at this point.
        bits = bits << 6 | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8)
        {
            count -= 8;
            der.push_back(static_cast<unsigned char>(bits >> count));
        }
    }
    return der;
}

class Pop3TlsServerTest : public LoopbackTest
{
  protected:
    Pop3TlsServerTest() : LoopbackTest(LogTroubleshooting) {}

    // Logs in to host on the port of the mode; the test CA is trusted unless
    // the test clears caFile first.
    void Login(CPop3Session& session, const CTestMailbox& mailbox, std::int32_t mode,
               const char* host = "127.0.0.1")
    {
        session.tls.mode = mode;
        // Only implicit TLS has a port of its own; STLS starts in the clear on the ordinary POP3
        // port.
        session.Login(host, mode == TlsImplicit ? server.Pop3sPort() : server.Pop3Port(),
                      mailbox.User().c_str(), mailbox.Password().c_str());
    }

    std::string Fingerprint(const char* certificate)
    {
        // Worked out from the file the server uses, so that new test certificates need no change
        // to the expected texts.
        return FingerprintText(ReadPemCertificate(server.CertificateFile(certificate)));
    }

    // A session that trusts the test CA.
    CPop3Session& NewSession()
    {
        // The vector holds pointers so that the reference returned here stays valid when a later
        // call makes the vector grow.
        sessions.emplace_back(std::make_unique<CPop3Session>(g_activityLog, 10));
        sessions.back()->tls.caFile = server.CertificateFile("ca.pem");
        return *sessions.back();
    }

    CTestMailServer server = CTestMailServer::FromEnvironment();
    // Declared after server and therefore destroyed before it; until then each session lives on,
    // even one whose login failed.
    std::vector<std::unique_ptr<CPop3Session>> sessions;
};

TEST_F(Pop3TlsServerTest, ChecksAndFetchesOverImplicitTlsAndStls)
{
    CTestMailbox mailbox = server.CreateMailbox("pop3-tls", "private matters");
    mailbox.Put(kMessage);
    // The message is not deleted, so the second mode must again find exactly one.
    for (const std::int32_t mode : {TlsImplicit, TlsStartTls})
    {
        SCOPED_TRACE(mode);
        CPop3Session& session = NewSession();
        Login(session, mailbox, mode);
        EXPECT_EQ(session.MessageCount(), 1);
        int start = 1, size = 0;
        char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
        ASSERT_EQ(session.FetchNextHeader(&start, uid, author, subject, date, &size), 1);
        EXPECT_STREQ(subject, "secure");
        std::string text;
        ASSERT_EQ(session.FetchText(100, uid, text, 200), 1);
        EXPECT_EQ(text, "Sent over TLS.\r\n");
        // The fixture keeps the session object until the test ends; without the logout it would
        // still be logged in while the next mode opens the same mailbox.
        session.Logout();
    }
}

// The name as the user typed it: a dotted address or a name. (A trailing dot
// is dropped before the check, CertificateHostNameTest; the tests' resolver
// knows no such names.)
TEST_F(Pop3TlsServerTest, AcceptsTheCertificateForEachFormOfItsHost)
{
    const CTestMailbox mailbox = server.CreateMailbox("pop3-tls-names", "by any name");
    for (const char* host : {"127.0.0.1", "localhost"})
    {
        SCOPED_TRACE(host);
        CPop3Session& session = NewSession();
        try
        {
            Login(session, mailbox, TlsImplicit, host);
        }
        catch (const CSocketException& failure)
        {
            FAIL() << failure.message;
        }
        // The mailbox is empty, so a count of 0 is what a completed login reports.
        EXPECT_EQ(session.MessageCount(), 0);
    }
}

TEST_F(Pop3TlsServerTest, EachCertificateFaultFailsWithItsReasonAndFingerprint)
{
    const CTestMailbox mailbox = server.CreateMailbox("pop3-tls-faults", "not to be sent");
    // Each address serves the certificate named beside it. The last row uses the valid certificate
    // but takes the test CA away, which shows that its acceptance in the other tests rests on that
    // CA and not on the certificate alone.
    const struct
    {
        const char* host;
        const char* certificate;
        const char* reason;
        bool trustTestCa;
    } cases[] = {
        {"127.0.0.2", "expired.pem", "it has expired or is not yet valid", true},
        {"127.0.0.3", "wrongname.pem", "it is for another host name", true},
        {"127.0.0.4", "selfsigned.pem", "it is not issued by a trusted authority", true},
        {"127.0.0.5", "untrusted.pem", "it is not issued by a trusted authority", true},
        {"127.0.0.1", "valid.pem", "it is not issued by a trusted authority", false},
    };
    for (const auto& c : cases)
    {
        for (const std::int32_t mode : {TlsImplicit, TlsStartTls})
        {
            SCOPED_TRACE(std::string(c.host) + " mode " + std::to_string(mode));
            CPop3Session& session = NewSession();
            // Must come before Login, since NewSession has already set the CA file.
            if (!c.trustTestCa)
                session.tls.caFile.clear();
            try
            {
                Login(session, mailbox, mode, c.host);
                FAIL() << "the certificate was accepted";
            }
            catch (const CSocketException& refused)
            {
                EXPECT_EQ(refused.code, SocketConnectError);
                // The whole text is compared, so the reason and the fingerprint must both belong
                // to the certificate of this address and not to that of another row.
                EXPECT_EQ(std::string(refused.message), std::string("TLS Error: the certificate of server ") +
                                                            c.host + " is refused: " + c.reason +
                                                            ". SHA-256 " + Fingerprint(c.certificate) + ".");
            }
        }
    }
}

// The exception holds for exactly the certificate the user trusted: another
// one with faults of its own fails as before.
TEST_F(Pop3TlsServerTest, ATrustedFingerprintAcceptsThatCertificateAlone)
{
    const CTestMailbox mailbox = server.CreateMailbox("pop3-tls-exception", "just this once");
    CPop3Session& trusted = NewSession();
    trusted.tls.trustedFingerprint = Fingerprint("expired.pem");
    Login(trusted, mailbox, TlsImplicit, "127.0.0.2");
    EXPECT_EQ(trusted.MessageCount(), 0);

    CPop3Session& other = NewSession();
    other.tls.trustedFingerprint = Fingerprint("expired.pem");
    EXPECT_THROW(Login(other, mailbox, TlsImplicit, "127.0.0.4"), CSocketException);
}
} // namespace
