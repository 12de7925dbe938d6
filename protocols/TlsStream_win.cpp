#include "protocols/TlsStream.h"

#include "protocols/SocketException.h"

#define SECURITY_WIN32
#include <windows.h>
#include <winsock2.h>

#include <schannel.h>
#include <security.h>
#include <wincrypt.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
// The security library is loaded at the first TLS connection, not with the
// program: loaded, it keeps the sockets library started for itself, past the
// program's own stop of it. It stays loaded from then on.
PSecurityFunctionTableA Sspi()
{
    static const PSecurityFunctionTableA table = []() -> PSecurityFunctionTableA
    {
        const HMODULE library = LoadLibraryA("secur32.dll");
        if (library == nullptr)
            return nullptr;
        const auto initialise = reinterpret_cast<INIT_SECURITY_INTERFACE_A>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "InitSecurityInterfaceA")));
        return initialise != nullptr ? initialise() : nullptr;
    }();
    return table;
}

CertificateFault FaultOfPolicy(DWORD error)
{
    switch (error)
    {
    case 0:
        return CertificateFault::None;
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
    case static_cast<DWORD>(CERT_E_CHAINING):
    case static_cast<DWORD>(TRUST_E_CERT_SIGNATURE):
        return CertificateFault::UntrustedIssuer;
    case static_cast<DWORD>(CERT_E_EXPIRED):
        return CertificateFault::Expired;
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
        return CertificateFault::WrongName;
    default:
        return CertificateFault::Invalid;
    }
}

class CCertStore
{
  public:
    CCertStore() : store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr)) {}
    ~CCertStore()
    {
        if (store != nullptr)
            CertCloseStore(store, 0);
    }
    CCertStore(const CCertStore&) = delete;
    CCertStore& operator=(const CCertStore&) = delete;

    HCERTSTORE store;
};

// Adds every PEM certificate of the file to store; false when the file cannot
// be read or holds none.
bool LoadPemFile(const std::string& path, HCERTSTORE store)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const char kEnd[] = "-----END CERTIFICATE-----";
    int added = 0;
    std::size_t from = 0;
    for (;;)
    {
        const std::size_t begin = text.find("-----BEGIN CERTIFICATE-----", from);
        const std::size_t end = text.find(kEnd, begin);
        if (begin == std::string::npos || end == std::string::npos)
            break;
        from = end + sizeof kEnd - 1;
        const std::string block = text.substr(begin, from - begin);
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                                  nullptr, &size, nullptr, nullptr))
            continue;
        std::string der(size, '\0');
        if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                                 reinterpret_cast<BYTE*>(&der[0]), &size, nullptr, nullptr) &&
            CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                             reinterpret_cast<const BYTE*>(der.data()), size,
                                             CERT_STORE_ADD_ALWAYS, nullptr))
            ++added;
    }
    return added > 0;
}

// The faults of a chain as the SSL policy names them. Some systems' policy
// lets a chain pass that ends short of any root (its issuer unknown), so the
// chain's own status is read as well.
DWORD ChainError(DWORD status)
{
    if (status &
        (CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_NOT_SIGNATURE_VALID))
        return static_cast<DWORD>(CERT_E_UNTRUSTEDROOT);
    if (status & CERT_TRUST_IS_NOT_TIME_VALID)
        return static_cast<DWORD>(CERT_E_EXPIRED);
    return 0;
}

// What the SSL policy says of certificate's chain, built by engine (null: the
// system's), and of name when it is given.
DWORD PolicyError(PCCERT_CONTEXT certificate, HCERTCHAINENGINE engine, const wchar_t* name)
{
    static const LPSTR kServerAuth[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = const_cast<LPSTR*>(kServerAuth);
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(engine, certificate, nullptr, certificate->hCertStore, &chainPara, 0,
                                 nullptr, &chain))
        return static_cast<DWORD>(CERT_E_CHAINING);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = const_cast<wchar_t*>(name);
    CERT_CHAIN_POLICY_PARA policyPara{};
    policyPara.cbSize = sizeof policyPara;
    policyPara.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    const BOOL checked = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara, &status);
    const DWORD chainError = ChainError(chain->TrustStatus.dwErrorStatus);
    CertFreeCertificateChain(chain);
    if (!checked)
        return static_cast<DWORD>(CERT_E_CHAINING);
    return status.dwError != 0 ? status.dwError : chainError;
}

// Whether the certificate's subject alternative names hold the IPv4 address
// (network order). The SSL policy of some systems compares a dotted address
// with the DNS names alone.
bool NamesAddress(PCCERT_CONTEXT certificate, std::uint32_t address)
{
    const CERT_INFO* info = certificate->pCertInfo;
    const CERT_EXTENSION* extension =
        CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (extension == nullptr ||
        !CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                             extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size))
        return false;
    bool found = false;
    for (DWORD i = 0; i < names->cAltEntry && !found; ++i)
    {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
                entry.IPAddress.cbData == sizeof address &&
                std::memcmp(entry.IPAddress.pbData, &address, sizeof address) == 0;
    }
    LocalFree(names);
    return found;
}

CertificateFault CheckName(PCCERT_CONTEXT certificate, HCERTCHAINENGINE engine, const std::string& host)
{
    const unsigned long address = inet_addr(host.c_str());
    if (address != INADDR_NONE)
        return NamesAddress(certificate, address) ? CertificateFault::None : CertificateFault::WrongName;
    const std::wstring name(host.begin(), host.end());
    return FaultOfPolicy(PolicyError(certificate, engine, name.c_str()));
}

// The chain first, then the name, as an engine (null: the system's) sees them.
CertificateFault CheckWith(PCCERT_CONTEXT certificate, HCERTCHAINENGINE engine, const std::string& host)
{
    const CertificateFault fault = FaultOfPolicy(PolicyError(certificate, engine, nullptr));
    return fault != CertificateFault::None ? fault : CheckName(certificate, engine, host);
}

// The engine configuration of Windows 7 and later, which the headers for older
// targets cut short: those systems refuse its size, and trust no extra roots.
struct CExclusiveEngineConfig
{
    CERT_CHAIN_ENGINE_CONFIG base;
    HCERTSTORE hExclusiveRoot;
    HCERTSTORE hExclusiveTrustedPeople;
};

// The system's roots first; a chain they do not trust is built again by an
// engine that trusts only the roots of the extra CA file.
CertificateFault CheckChain(PCCERT_CONTEXT certificate, const std::string& host, const std::string& caFile)
{
    const CertificateFault fault = CheckWith(certificate, nullptr, host);
    if (fault != CertificateFault::UntrustedIssuer || caFile.empty())
        return fault;
    CCertStore roots;
    if (roots.store == nullptr || !LoadPemFile(caFile, roots.store))
        return CertificateFault::UntrustedIssuer;
    CExclusiveEngineConfig config{};
    config.base.cbSize = sizeof config;
    config.hExclusiveRoot = roots.store;
    HCERTCHAINENGINE engine = nullptr;
    if (!CertCreateCertificateChainEngine(&config.base, &engine))
        return CertificateFault::UntrustedIssuer;
    const CertificateFault withCaFile = CheckWith(certificate, engine, host);
    CertFreeCertificateChainEngine(engine);
    return withCaFile;
}

// SChannel's record layer over the plain stream. Records arrive in pieces of
// any size: received holds the encrypted bytes not yet used, decrypted the
// plain text not yet handed out.
class CSchannelStream : public CByteStream
{
  public:
    CSchannelStream(std::unique_ptr<CByteStream> plainStream, const char* host, const CTlsSettings& settings);
    ~CSchannelStream() override;
    CSchannelStream(const CSchannelStream&) = delete;
    CSchannelStream& operator=(const CSchannelStream&) = delete;

    int Receive(char* buffer, int size) override;
    void Send(const char* bytes, std::size_t length) override;

  private:
    void AcquireCredentials();
    void Handshake();
    void FinishHandshake(SECURITY_STATUS status);
    void TakeHandshakeMessage();
    SECURITY_STATUS HandshakeStep(bool first);
    void SendToken(SecBuffer& token);
    void ReceiveMore();
    void CheckCertificate(const CTlsSettings& settings);
    void SendCloseNotify();
    [[noreturn]] void Fail(const char* reason);

    static constexpr DWORD kRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                                      ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                      ISC_REQ_MANUAL_CRED_VALIDATION;

    std::unique_ptr<CByteStream> plain;
    std::string host;
    std::string name;
    CredHandle credentials{};
    bool hasCredentials = false;
    CtxtHandle context{};
    bool hasContext = false;
    SecPkgContext_StreamSizes sizes{};
    std::string received;
    std::string decrypted;
};

CSchannelStream::CSchannelStream(std::unique_ptr<CByteStream> plainStream, const char* serverHost,
                                 const CTlsSettings& settings)
    : plain(std::move(plainStream)), host(serverHost), name(CertificateHostName(serverHost))
{
    try
    {
        AcquireCredentials();
        Handshake();
        CheckCertificate(settings);
        if (Sspi()->QueryContextAttributesA(&context, SECPKG_ATTR_STREAM_SIZES, &sizes) != SEC_E_OK)
            Fail("the TLS library gives no record sizes");
    }
    catch (...)
    {
        if (hasContext)
            Sspi()->DeleteSecurityContext(&context);
        if (hasCredentials)
            Sspi()->FreeCredentialsHandle(&credentials);
        throw;
    }
}

CSchannelStream::~CSchannelStream()
{
    try
    {
        SendCloseNotify();
    }
    catch (const CSocketException&)
    {
    }
    Sspi()->DeleteSecurityContext(&context);
    Sspi()->FreeCredentialsHandle(&credentials);
}

// TLS 1.2 and 1.3; a system that knows no 1.3 is asked for 1.2 alone.
void CSchannelStream::AcquireCredentials()
{
    if (Sspi() == nullptr)
        Fail("the TLS library cannot start");
    const DWORD protocolSets[] = {SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT, SP_PROT_TLS1_2_CLIENT};
    for (const DWORD protocols : protocolSets)
    {
        SCHANNEL_CRED request{};
        request.dwVersion = SCHANNEL_CRED_VERSION;
        request.grbitEnabledProtocols = protocols;
        request.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
        TimeStamp expiry;
        if (Sspi()->AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND,
                                              nullptr, &request, nullptr, nullptr, &credentials,
                                              &expiry) == SEC_E_OK)
        {
            hasCredentials = true;
            return;
        }
    }
    Fail("the TLS library cannot start");
}

void CSchannelStream::Handshake()
{
    FinishHandshake(HandshakeStep(true));
}

// Steps on from status until the handshake is done.
void CSchannelStream::FinishHandshake(SECURITY_STATUS status)
{
    while (status != SEC_E_OK)
    {
        if (status == SEC_E_INCOMPLETE_MESSAGE || (status == SEC_I_CONTINUE_NEEDED && received.empty()))
        {
            try
            {
                ReceiveMore();
            }
            catch (const CSocketException& failure)
            {
                Fail(failure.code == SocketReadError ? "the connection failed during the handshake"
                                                     : "the handshake failed");
            }
        }
        else if (status != SEC_I_CONTINUE_NEEDED && status != SEC_I_INCOMPLETE_CREDENTIALS)
            Fail("the handshake failed");
        status = HandshakeStep(false);
    }
}

// One call of the handshake: the bytes received so far go in, a token to send
// may come out, and bytes beyond the handshake message stay in received (after
// the last step, they are the first record).
SECURITY_STATUS CSchannelStream::HandshakeStep(bool first)
{
    SecBuffer input[2] = {};
    input[0].BufferType = SECBUFFER_TOKEN;
    input[0].pvBuffer = received.empty() ? nullptr : &received[0];
    input[0].cbBuffer = static_cast<unsigned long>(received.size());
    input[1].BufferType = SECBUFFER_EMPTY;
    SecBufferDesc inputDesc{SECBUFFER_VERSION, 2, input};
    SecBuffer output[1] = {};
    output[0].BufferType = SECBUFFER_TOKEN;
    SecBufferDesc outputDesc{SECBUFFER_VERSION, 1, output};
    unsigned long attributes = 0;
    const SECURITY_STATUS status = Sspi()->InitializeSecurityContextA(
        &credentials, first ? nullptr : &context, const_cast<char*>(name.c_str()), kRequest, 0, 0,
        first ? nullptr : &inputDesc, 0, first ? &context : nullptr, &outputDesc, &attributes, nullptr);
    if (first && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED))
        hasContext = true;
    if (status == SEC_E_INCOMPLETE_MESSAGE)
        return status;
    // A token comes with a failure too: the alert that tells the server why.
    SendToken(output[0]);
    if (!first &&
        (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED || status == SEC_I_INCOMPLETE_CREDENTIALS))
    {
        if (input[1].BufferType == SECBUFFER_EXTRA && input[1].cbBuffer > 0)
            received.erase(0, received.size() - input[1].cbBuffer);
        else
            received.clear();
    }
    return status;
}

void CSchannelStream::SendToken(SecBuffer& token)
{
    if (token.pvBuffer == nullptr)
        return;
    const std::string bytes(static_cast<const char*>(token.pvBuffer), token.cbBuffer);
    Sspi()->FreeContextBuffer(token.pvBuffer);
    token.pvBuffer = nullptr;
    if (!bytes.empty())
        plain->Send(bytes.data(), bytes.size());
}

void CSchannelStream::ReceiveMore()
{
    char buffer[16384];
    const int count = plain->Receive(buffer, sizeof buffer);
    received.append(buffer, static_cast<std::size_t>(count));
}

void CSchannelStream::CheckCertificate(const CTlsSettings& settings)
{
    PCCERT_CONTEXT certificate = nullptr;
    if (Sspi()->QueryContextAttributesA(&context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) !=
            SEC_E_OK ||
        certificate == nullptr)
        Fail("the server sent no certificate");
    const std::vector<unsigned char> der(certificate->pbCertEncoded,
                                         certificate->pbCertEncoded + certificate->cbCertEncoded);
    const CertificateFault fault = CheckChain(certificate, name, settings.caFile);
    CertFreeCertificateContext(certificate);
    AcceptCertificate(host.c_str(), settings, fault, der);
}

void CSchannelStream::SendCloseNotify()
{
    DWORD kind = SCHANNEL_SHUTDOWN;
    SecBuffer control{sizeof kind, SECBUFFER_TOKEN, &kind};
    SecBufferDesc controlDesc{SECBUFFER_VERSION, 1, &control};
    if (Sspi()->ApplyControlToken(&context, &controlDesc) != SEC_E_OK)
        return;
    SecBuffer output[1] = {};
    output[0].BufferType = SECBUFFER_TOKEN;
    SecBufferDesc outputDesc{SECBUFFER_VERSION, 1, output};
    unsigned long attributes = 0;
    Sspi()->InitializeSecurityContextA(&credentials, &context, const_cast<char*>(name.c_str()), kRequest, 0,
                                       0, nullptr, 0, nullptr, &outputDesc, &attributes, nullptr);
    SendToken(output[0]);
}

void CSchannelStream::Fail(const char* reason)
{
    ThrowTlsFailure(host.c_str(), reason);
}

int CSchannelStream::Receive(char* buffer, int size)
{
    while (decrypted.empty())
    {
        if (received.empty())
            ReceiveMore();
        SecBuffer parts[4] = {};
        parts[0].BufferType = SECBUFFER_DATA;
        parts[0].pvBuffer = &received[0];
        parts[0].cbBuffer = static_cast<unsigned long>(received.size());
        for (int i = 1; i < 4; ++i)
            parts[i].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc desc{SECBUFFER_VERSION, 4, parts};
        const SECURITY_STATUS status = Sspi()->DecryptMessage(&context, &desc, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE)
        {
            ReceiveMore();
            continue;
        }
        // SEC_I_CONTEXT_EXPIRED is the server's close_notify: the end of
        // the connection, like a plain close.
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE)
            throw CSocketException(SocketReadError, nullptr);
        std::string rest;
        for (const SecBuffer& part : parts)
        {
            if (part.BufferType == SECBUFFER_DATA)
                decrypted.append(static_cast<const char*>(part.pvBuffer), part.cbBuffer);
            else if (part.BufferType == SECBUFFER_EXTRA)
                rest.assign(received, received.size() - part.cbBuffer, part.cbBuffer);
        }
        received.swap(rest);
        if (status == SEC_I_RENEGOTIATE)
            TakeHandshakeMessage();
    }
    const std::size_t count = std::min<std::size_t>(decrypted.size(), static_cast<std::size_t>(size));
    std::memcpy(buffer, decrypted.data(), count);
    decrypted.erase(0, count);
    return static_cast<int>(count);
}

// A handshake message after the handshake. Under TLS 1.3 it is one of the
// protocol's own (a session ticket, a key update), which the handshake steps
// take in; under TLS 1.2 it asks to renegotiate, which is refused: a
// renegotiation could change the server's identity within the connection.
void CSchannelStream::TakeHandshakeMessage()
{
    SecPkgContext_ConnectionInfo connection{};
    if (Sspi()->QueryContextAttributesA(&context, SECPKG_ATTR_CONNECTION_INFO, &connection) != SEC_E_OK ||
        (connection.dwProtocol & SP_PROT_TLS1_3_CLIENT) == 0)
        throw CSocketException(SocketReadError,
                               "TLS Error: the server asked to renegotiate, which is refused.");
    try
    {
        FinishHandshake(HandshakeStep(false));
    }
    catch (const CSocketException&)
    {
        throw CSocketException(SocketReadError, nullptr);
    }
}

void CSchannelStream::Send(const char* bytes, std::size_t length)
{
    while (length > 0)
    {
        const std::size_t chunk = std::min<std::size_t>(length, sizes.cbMaximumMessage);
        std::string record(sizes.cbHeader + chunk + sizes.cbTrailer, '\0');
        std::memcpy(&record[sizes.cbHeader], bytes, chunk);
        SecBuffer parts[4] = {};
        parts[0] = {sizes.cbHeader, SECBUFFER_STREAM_HEADER, &record[0]};
        parts[1] = {static_cast<unsigned long>(chunk), SECBUFFER_DATA, &record[sizes.cbHeader]};
        parts[2] = {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, &record[sizes.cbHeader + chunk]};
        parts[3].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc desc{SECBUFFER_VERSION, 4, parts};
        if (Sspi()->EncryptMessage(&context, 0, &desc, 0) != SEC_E_OK)
            throw CSocketException(SocketWriteError, nullptr);
        plain->Send(record.data(), parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer);
        bytes += chunk;
        length -= chunk;
    }
}
} // namespace

std::unique_ptr<CByteStream> StartTlsStream(std::unique_ptr<CByteStream> plain, const char* host,
                                            const CTlsSettings& settings)
{
    return std::make_unique<CSchannelStream>(std::move(plain), host, settings);
}
