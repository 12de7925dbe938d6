// TLS over a connected byte stream, through the platform's own TLS library:
// SChannel on Windows (TlsStream_win.cpp), OpenSSL elsewhere
// (TlsStream_posix.cpp). The record layer reads and writes through the plain
// stream below it, so every wait of the handshake and of each record is
// bounded by that stream's time-out.
//
// The server's certificate must chain to a trusted root (the system's, or one
// of the extra CA file), be within its validity dates and name the host as
// the user typed it. A certificate that fails is still accepted when its
// SHA-256 fingerprint is the one the user chose to trust for the account.
#ifndef QUORBINET_PROTOCOLS_TLSSTREAM_H
#define QUORBINET_PROTOCOLS_TLSSTREAM_H

#include "protocols/ByteStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a mail connection is secured; the numbers are the stored ones.
enum TlsMode : std::int32_t
{
    TlsNone = 0,
    // TLS from the first byte, on the protocol's TLS port.
    TlsImplicit = 1,
    // A plain connection that the protocol's STARTTLS command switches over.
    TlsStartTls = 2,
};

struct CTlsSettings
{
    std::int32_t mode = TlsNone;
    // A file of PEM certificates trusted as roots besides the system's; empty
    // for none.
    std::string caFile;
    // The SHA-256 fingerprint (as FingerprintText writes it) of the one
    // certificate the user trusts despite its faults; empty for none.
    std::string trustedFingerprint;
};

enum class CertificateFault
{
    None,
    UntrustedIssuer,
    Expired,
    WrongName,
    // Revoked, malformed, not for a server, or anything else the chain
    // engine refuses.
    Invalid,
};

// Performs the handshake over plain and checks the server's certificate for
// host. Throws CSocketException code 0 when the handshake fails or the
// certificate is refused, with a text that names the server and the reason,
// and for a certificate its fingerprint.
std::unique_ptr<CByteStream> StartTlsStream(std::unique_ptr<CByteStream> plain, const char* host,
                                            const CTlsSettings& settings);

// The host as certificates name it: without the trailing dot of a fully
// qualified name.
std::string CertificateHostName(const char* host);
// Upper-case hex byte pairs joined by colons.
std::string FingerprintText(const std::vector<unsigned char>& certificate);
// Accepts a certificate with fault when the user trusts exactly this one;
// otherwise throws the refusal.
void AcceptCertificate(const char* host, const CTlsSettings& settings, CertificateFault fault,
                       const std::vector<unsigned char>& certificate);
[[noreturn]] void ThrowTlsFailure(const char* host, const char* reason);

#endif
