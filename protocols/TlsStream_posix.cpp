/*
 * Runs a TLS client with OpenSSL over another byte stream. The constructor configures, shakes
 * hands and checks the certificate in that order, so a finished object has an accepted
 * certificate. Feed carries encrypted bytes from the plain stream into incoming, and Flush carries
 * what the engine left in outgoing to the plain stream. Flush has to run after an engine call and
 * before the next Feed; otherwise the server could be waiting for bytes that still lie in outgoing
 * while this side waits for its answer.
 */
#include "protocols/TlsStream.h"

#include "protocols/SocketException.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

namespace
{
CertificateFault FaultOfVerification(long result)
{
    switch (result)
    {
    case X509_V_OK:
        return CertificateFault::None;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return CertificateFault::Expired;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return CertificateFault::WrongName;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return CertificateFault::UntrustedIssuer;
    // Codes not listed count as a fault, so a result this switch does not know is never taken for
    // a good certificate.
    default:
        return CertificateFault::Invalid;
    }
}

struct CContextFree
{
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct CSslFree
{
    void operator()(SSL* ssl) const { SSL_free(ssl); } // frees both memory buffers too
};

bool IsDottedAddress(const std::string& host)
{
    in_addr address{};
    // inet_pton returns 1 only for four decimal parts; other text is treated as a DNS name.
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

// The TLS engine works on two memory buffers; this stream moves their bytes
// to and from the plain stream, so the plain stream's bounded waits are the
// only ones.
class COpenSslStream : public CByteStream
{
  public:
    COpenSslStream(std::unique_ptr<CByteStream> plainStream, const char* host, const CTlsSettings& settings);
    ~COpenSslStream() override;
    COpenSslStream(const COpenSslStream&) = delete;
    COpenSslStream& operator=(const COpenSslStream&) = delete;

    int Receive(char* buffer, int size) override;
    void Send(const char* bytes, std::size_t length) override;

  private:
    void Configure(const CTlsSettings& settings);
    void Handshake();
    void CheckCertificate(const CTlsSettings& settings);
    void Flush();
    void Feed();
    [[noreturn]] void Fail(const char* reason);

    std::unique_ptr<CByteStream> plain;
    // host keeps the caller's spelling for the failure texts; name, without a trailing dot, is
    // what the certificate is checked against.
    std::string host;
    std::string name;
    // Owned apart from the stream, so that a constructor that throws frees them.
    std::unique_ptr<SSL_CTX, CContextFree> context;
    std::unique_ptr<SSL, CSslFree> ssl;
    // Both are borrowed: once SSL_set_bio has run, ssl owns them and frees them.
    BIO* incoming = nullptr;
    BIO* outgoing = nullptr;
};

COpenSslStream::COpenSslStream(std::unique_ptr<CByteStream> plainStream, const char* serverHost,
                               const CTlsSettings& settings)
    : plain(std::move(plainStream)), host(serverHost), name(CertificateHostName(serverHost))
{
    // If one of these throws, the destructor does not run, so no close_notify is sent; the members
    // still free what they hold.
    Configure(settings);
    Handshake();
    CheckCertificate(settings);
}

COpenSslStream::~COpenSslStream()
{
    // close_notify, so that the server sees an orderly end; a server already
    // gone is no matter now.
    SSL_shutdown(ssl.get());
    // An exception that left a destructor would end the program.
    try
    {
        Flush();
    }
    catch (const CSocketException&)
    {
    }
}

void COpenSslStream::Configure(const CTlsSettings& settings)
{
    context.reset(SSL_CTX_new(TLS_client_method()));
    if (context == nullptr)
        Fail("the TLS library cannot start");
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    // A server that asks to renegotiate is refused with an alert.
    SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_default_verify_paths(context.get());
    if (!settings.caFile.empty() &&
        SSL_CTX_load_verify_locations(context.get(), settings.caFile.c_str(), nullptr) != 1)
        Fail("the extra CA file cannot be read");
    // The handshake goes on after a verification failure, so that the
    // failure can be reported with its certificate; CheckCertificate decides.
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
    ssl.reset(SSL_new(context.get()));
    if (ssl == nullptr)
        Fail("the TLS library cannot start");
    incoming = BIO_new(BIO_s_mem());
    outgoing = BIO_new(BIO_s_mem());
    if (incoming == nullptr || outgoing == nullptr)
    {
        // ssl does not own the buffers yet, so they are freed by hand; BIO_free accepts the null
        // one.
        BIO_free(incoming);
        BIO_free(outgoing);
        Fail("the TLS library cannot start");
    }
    SSL_set_bio(ssl.get(), incoming, outgoing);
    X509_VERIFY_PARAM* verify = SSL_get0_param(ssl.get());
    // An address is matched against the certificate's IP entries and is not sent as the server
    // name, since that TLS extension carries DNS names only.
    if (IsDottedAddress(name))
        X509_VERIFY_PARAM_set1_ip_asc(verify, name.c_str());
    else
    {
        SSL_set_tlsext_host_name(ssl.get(), name.c_str());
        X509_VERIFY_PARAM_set1_host(verify, name.c_str(), 0);
    }
    // Sets the client role, without which SSL_do_handshake does not know which side to play.
    SSL_set_connect_state(ssl.get());
}

void COpenSslStream::Handshake()
{
    for (;;)
    {
        const int result = SSL_do_handshake(ssl.get());
        // Comes before the result is judged, so that the last handshake message and the alert of a
        // failed handshake go out too.
        Flush();
        if (result == 1)
            return;
        // An empty incoming buffer shows up as WANT_READ, the one case in which more bytes from
        // the server help.
        if (SSL_get_error(ssl.get(), result) != SSL_ERROR_WANT_READ)
            Fail("the handshake failed");
        try
        {
            Feed();
        }
        catch (const CSocketException& failure)
        {
            Fail(failure.code == SocketReadError ? "the connection failed during the handshake"
                                                 : "the handshake failed");
        }
    }
}

void COpenSslStream::CheckCertificate(const CTlsSettings& settings)
{
    X509* certificate = SSL_get1_peer_certificate(ssl.get());
    // This test has to precede the verification result, which OpenSSL gives as X509_V_OK when the
    // peer sent no certificate.
    if (certificate == nullptr)
        Fail("the server sent no certificate");
    // Null makes i2d_X509 allocate the buffer itself; it is copied into bytes and then given back
    // with OPENSSL_free.
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    X509_free(certificate);
    if (length <= 0)
        Fail("the server's certificate cannot be read");
    const std::vector<unsigned char> bytes(der, der + length);
    OPENSSL_free(der);
    AcceptCertificate(host.c_str(), settings, FaultOfVerification(SSL_get_verify_result(ssl.get())), bytes);
}

// Sends whatever the engine has written.
void COpenSslStream::Flush()
{
    char buffer[16384];
    int pending;
    // An empty buffer gives a result below 1 and ends the loop. With 40000 bytes pending, the
    // sends are 16384, 16384 and 7232.
    while ((pending = BIO_read(outgoing, buffer, sizeof buffer)) > 0)
        plain->Send(buffer, static_cast<std::size_t>(pending));
}

// Hands the engine the next bytes that arrive; throws what the plain stream throws.
void COpenSslStream::Feed()
{
    char buffer[16384];
    // The piece need not be a whole record: the engine keeps a partial one and asks for more with
    // WANT_READ.
    const int received = plain->Receive(buffer, sizeof buffer);
    BIO_write(incoming, buffer, received);
}

void COpenSslStream::Fail(const char* reason)
{
    // The error queue belongs to the thread, so entries left in it could be blamed on a later TLS
    // call.
    ERR_clear_error();
    ThrowTlsFailure(host.c_str(), reason);
}

int COpenSslStream::Receive(char* buffer, int size)
{
    for (;;)
    {
        // SSL_get_error also looks at the thread's error queue, where an old entry would make a
        // mere WANT_READ look like a failure.
        ERR_clear_error();
        const int result = SSL_read(ssl.get(), buffer, size);
        const int error = SSL_get_error(ssl.get(), result);
        // Reading can make the engine write as well, such as an alert or the answer to a TLS 1.3
        // key update.
        Flush();
        if (result > 0)
            return result;
        // A close_notify ends the connection like a plain close.
        if (error != SSL_ERROR_WANT_READ)
            throw CSocketException(SocketReadError, nullptr);
        // No plain text came out, because a record is incomplete or held only a protocol message,
        // so the loop reads on.
        Feed();
    }
}

void COpenSslStream::Send(const char* bytes, std::size_t length)
{
    // A length of 0 sends nothing, which also keeps SSL_write from being called with 0 bytes, a
    // case OpenSSL leaves undefined.
    while (length > 0)
    {
        ERR_clear_error();
        // 16384 bytes is the most plain text one TLS record holds, so 40000 bytes go out in three
        // rounds, each flushed before the next.
        const int chunk = static_cast<int>(length < 16384 ? length : 16384);
        const int result = SSL_write(ssl.get(), bytes, chunk);
        Flush();
        // The memory buffer grows as needed, so a write never has to wait for room.
        if (result <= 0)
            throw CSocketException(SocketWriteError, nullptr);
        bytes += result;
        length -= static_cast<std::size_t>(result);
    }
}
} // namespace

// The new stream takes over plain. If its constructor throws, plain is destroyed with it, so the
// caller cannot carry on over the unencrypted connection.
std::unique_ptr<CByteStream> StartTlsStream(std::unique_ptr<CByteStream> plain, const char* host,
                                            const CTlsSettings& settings)
{
    return std::make_unique<COpenSslStream>(std::move(plain), host, settings);
}
