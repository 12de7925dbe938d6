// The portable part of the TLS layer: fingerprints, the host name checked
// against a certificate, and the user's exception for one certificate.
#include "protocols/TlsStream.h"
#include "protocols/SocketException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Takes the characters without a closing zero, which would otherwise be hashed with them and
// change every fingerprint.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// FIPS 180-4's examples, and lengths around the padding's block boundary.
TEST(FingerprintTest, IsTheSha256OfTheCertificate)
{
    // SHA-256 adds at least nine bytes of padding to fill blocks of 64. With 55 bytes that makes
    // exactly one block; the text of 56 needs a second, and so do 64 bytes, whose padding has a
    // block to itself.
    const struct
    {
        std::string bytes;
        const char* fingerprint;
    } cases[] = {
        {"abc",
         "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:61:F2:00:15:AD"},
        {"",
         "E3:B0:C4:42:98:FC:1C:14:9A:FB:F4:C8:99:6F:B9:24:27:AE:41:E4:64:9B:93:4C:A4:95:99:1B:78:52:B8:55"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "24:8D:6A:61:D2:06:38:B8:E5:C0:26:93:0C:3E:60:39:A3:3C:E4:59:64:FF:21:67:F6:EC:ED:D4:19:DB:06:C1"},
        {std::string(55, 'a'),
         "9F:43:90:F8:D3:0C:2D:D9:2E:C9:F0:95:B6:5E:2B:9A:E9:B0:A9:25:A5:25:8E:24:1C:9F:1E:91:0F:73:43:18"},
        {std::string(64, 'a'),
         "FF:E0:54:FE:7A:E0:CB:6D:C6:5C:3A:F9:B6:1D:52:09:F4:39:85:1D:B4:3D:0B:A5:99:73:37:DF:15:46:68:EB"},
    };
    // The length is printed on failure because it tells the cases apart.
    for (const auto& c : cases)
        EXPECT_EQ(FingerprintText(Bytes(c.bytes)), c.fingerprint) << c.bytes.size();
}

// An address goes through unchanged, as does a name without the dot.
TEST(CertificateHostNameTest, DropsTheTrailingDotOfAQualifiedName)
{
    EXPECT_EQ(CertificateHostName("mail.example.org."), "mail.example.org");
    EXPECT_EQ(CertificateHostName("mail.example.org"), "mail.example.org");
    EXPECT_EQ(CertificateHostName("192.0.2.1"), "192.0.2.1");
}

TEST(AcceptCertificateTest, TrustsOnlyTheFingerprintTheUserChose)
{
    const std::vector<unsigned char> certificate = Bytes("abc");
    // No fingerprint is set at first, so the outcome depends on the fault alone: None passes and
    // Expired throws. With the fingerprint of "abc" set, even WrongName passes for that
    // certificate.
    CTlsSettings settings;
    EXPECT_NO_THROW(AcceptCertificate("mail", settings, CertificateFault::None, certificate));
    EXPECT_THROW(AcceptCertificate("mail", settings, CertificateFault::Expired, certificate),
                 CSocketException);
    // As a user may paste it: lower case, without colons.
    settings.trustedFingerprint = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_NO_THROW(AcceptCertificate("mail", settings, CertificateFault::WrongName, certificate));
    try
    {
        // One byte differs from the trusted certificate, so the fingerprint does too, and the
        // exception made for "abc" does not cover it.
        AcceptCertificate("mail", settings, CertificateFault::UntrustedIssuer, Bytes("abd"));
        FAIL() << "another certificate was accepted";
    }
    catch (const CSocketException& refused)
    {
        EXPECT_EQ(refused.code, SocketConnectError);
        // The message ends with the fingerprint of the refused certificate, not the trusted one.
        EXPECT_EQ(std::string(refused.message),
                  "TLS Error: the certificate of server mail is refused: it is not issued by a trusted "
                  "authority. SHA-256 " +
                      FingerprintText(Bytes("abd")) + ".");
    }
}
} // namespace
