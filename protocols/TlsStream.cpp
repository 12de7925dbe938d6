/*
 * Decides what becomes of a certificate the platform's check has judged, and words the TLS
 * failures. AcceptCertificate lets a faultless certificate pass at once; for a faulty one it
 * compares the SHA-256 fingerprint with the one in the settings and throws if they differ. The
 * refusal quotes the fingerprint in a form that Normalised reads back, so it can be pasted into
 * the settings as it stands.
 */
#include "protocols/TlsStream.h"

#include "protocols/Sha256.h"
#include "protocols/SocketException.h"

#include <cctype>
#include <cstdio>

namespace
{
const char* FaultText(CertificateFault fault)
{
    switch (fault)
    {
    case CertificateFault::None:
        break;
    case CertificateFault::UntrustedIssuer:
        return "it is not issued by a trusted authority";
    case CertificateFault::Expired:
        return "it has expired or is not yet valid";
    case CertificateFault::WrongName:
        return "it is for another host name";
    case CertificateFault::Invalid:
        break;
    }
    return "the system refuses it";
}

// Fingerprints are compared without regard to case, colons or blanks, as a
// user may paste one.
std::string Normalised(const std::string& fingerprint)
{
    std::string digits;
    // "ab:0c 1F" becomes "AB0C1F". The casts matter because the ctype functions are undefined for
    // negative char values.
    for (const char c : fingerprint)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digits;
}
} // namespace

std::string CertificateHostName(const char* host)
{
    std::string name(host);
    // Only one dot goes, and the test for empty comes first because back() on an empty string is
    // undefined.
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

std::string FingerprintText(const std::vector<unsigned char>& certificate)
{
    const auto digest = Sha256(certificate.data(), certificate.size());
    std::string text;
    for (const unsigned char byte : digest)
    {
        // Room for a colon, two digits and the terminator. The first byte gets no colon: 0A then
        // FF gives "0A:FF".
        char pair[4];
        std::snprintf(pair, sizeof pair, text.empty() ? "%02X" : ":%02X", byte);
        text += pair;
    }
    return text;
}

void AcceptCertificate(const char* host, const CTlsSettings& settings, CertificateFault fault,
                       const std::vector<unsigned char>& certificate)
{
    if (fault == CertificateFault::None)
        return;
    const std::string fingerprint = FingerprintText(certificate);
    // The kind of fault plays no part here: a matching fingerprint excuses a wrong name as well as
    // an expired date.
    if (!settings.trustedFingerprint.empty() &&
        Normalised(settings.trustedFingerprint) == Normalised(fingerprint))
        return;
    char text[512];
    std::snprintf(text, sizeof text, "TLS Error: the certificate of server %s is refused: %s. SHA-256 %s.",
                  host, FaultText(fault), fingerprint.c_str());
    throw CSocketException(SocketConnectError, text);
}

void ThrowTlsFailure(const char* host, const char* reason)
{
    char text[512];
    std::snprintf(text, sizeof text, "TLS Error: no secure connection to server %s: %s.", host, reason);
    throw CSocketException(SocketConnectError, text);
}
