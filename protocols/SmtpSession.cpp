#include "protocols/SmtpSession.h"

#include "base/Report.h"
#include "protocols/LoopbackHost.h"
#include "protocols/ServerReply.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// RFC 5321 section 4.5.3.1.3: a path holds at most 256 octets.
constexpr std::size_t kLongestPath = 256;

bool HasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

[[noreturn]] void RefuseSignIn(const std::string& text)
{
    throw CSocketException(SocketCommandRefused, text.c_str());
}

// Before any connection: a password in the clear would cross the network.
void CheckSignInMayGo(const char* host, const CSmtpSignIn& signIn, std::int32_t tlsMode)
{
    if (HasLineBreak(signIn.user) || HasLineBreak(signIn.password))
        RefuseSignIn("SMTP Sign-in Error: the user name or password contains a line break.");
    if (tlsMode == TlsNone && !IsLoopbackHost(host))
        RefuseSignIn(std::string("SMTP Sign-in Error: server ") + host +
                     " is reached without TLS, and the password goes only over TLS.");
}
} // namespace

CSmtpSession::~CSmtpSession()
{
    Quit();
}

void CSmtpSession::Open(const char* host, const char* heloName, unsigned short port,
                        const CSmtpSignIn* signIn)
{
    if (signIn != nullptr)
        CheckSignInMayGo(host, *signIn, tls.mode);
    Disconnect(); // until the connect succeeds
    Begin(CMailSocket::Connect(host, port, timeoutSecs, tls), host, heloName, signIn);
}

void CSmtpSession::OpenOn(std::unique_ptr<CMailSocket> connection, const char* host, const char* heloName,
                          const CSmtpSignIn* signIn)
{
    if (signIn != nullptr)
        CheckSignInMayGo(host, *signIn, tls.mode);
    Begin(std::move(connection), host, heloName, signIn);
}

void CSmtpSession::Begin(std::unique_ptr<CMailSocket> connection, const char* host, const char* heloName,
                         const CSmtpSignIn* signIn)
{
    Attach(std::move(connection));
    dataStarted = 0;
    extensions = CSmtpExtensions();
    Greet(host, heloName, signIn);
}

// S: 220 mail.example.org ESMTP ready
void CSmtpSession::Greet(const char* host, const char* heloName, const CSmtpSignIn* signIn)
{
    if (ReadSmtpReply("greeting") / 100 != 2)
        ThrowRefusal("SMTP Error: the server refused the connection");
    Hello(heloName, tls.mode == TlsStartTls || signIn != nullptr);
    if (tls.mode == TlsStartTls)
        StartTlsWithStartTls(host, heloName);
    if (signIn != nullptr)
        SignIn(host, *signIn);
}

// C: EHLO Quorbinet   S: 250-mail.example.org
//                     S: 250 AUTH PLAIN
// C: HELO Quorbinet   S: 250 mail.example.org
// RFC 5321 section 4.1.4: a client tries EHLO and falls back to HELO only
// for a server that refuses EHLO; HELO offers no extension, so a session
// that needs one fails on its absence instead.
void CSmtpSession::Hello(const char* heloName, bool extensionsNeeded)
{
    SendFormatted("EHLO %s", heloName);
    if (IsPositiveSmtpCode(ReadSmtpReply("reply to EHLO", &extensions)) || extensionsNeeded)
        return;
    SendFormatted("HELO %s", heloName);
    if (!IsPositiveSmtpCode(ReadSmtpReply("reply to HELO")))
        ThrowRefusal("SMTP Helo command failed");
}

// C: STARTTLS   S: 220 Go ahead
//   (the TLS handshake)
// C: EHLO Quorbinet   S: 250 ...
// RFC 3207 section 4.2: what the server offered in the clear may have been
// forged on the way, so the extensions are asked for again under TLS.
void CSmtpSession::StartTlsWithStartTls(const char* host, const char* heloName)
{
    if (!extensions.startTls)
        BreakWithoutTls(host, "does not offer STARTTLS");
    SendFormatted("STARTTLS");
    if (ReadSmtpReply("reply to STARTTLS") / 100 != 2)
        BreakWithoutTls(host, "refused STARTTLS");
    StartTls(host);
    extensions = CSmtpExtensions();
    SendFormatted("EHLO %s", heloName);
    if (!IsPositiveSmtpCode(ReadSmtpReply("reply to EHLO", &extensions)))
        ThrowRefusal("SMTP Helo command failed");
}

// C: AUTH PLAIN AGFsaWNlAHNlY3JldA==   S: 235 2.7.0 Authentication successful
// PLAIN sends both in one line; LOGIN, for servers that offer only it, in
// two answers to the server's prompts.
void CSmtpSession::SignIn(const char* host, const CSmtpSignIn& signIn)
{
    if (extensions.authPlain)
    {
        SendSecret("AUTH PLAIN " + PlainSignInResponse(signIn.user, signIn.password), "AUTH PLAIN ****");
        if (ReadSignInReply("reply to AUTH", signIn.password) / 100 != 2)
            ThrowRefusal("SMTP Sign-in Error: the server refused the user name or password", signIn.password);
        return;
    }
    if (!extensions.authLogin)
        RefuseSignIn(std::string("SMTP Sign-in Error: server ") + host +
                     " offers no sign-in by AUTH PLAIN or LOGIN.");
    SignInWithLogin(signIn);
}

// C: AUTH LOGIN          S: 334 VXNlcm5hbWU6
// C: YWxpY2U=            S: 334 UGFzc3dvcmQ6
// C: c2VjcmV0            S: 235 2.7.0 Authentication successful
void CSmtpSession::SignInWithLogin(const CSmtpSignIn& signIn)
{
    SendFormatted("AUTH LOGIN");
    const char* const refused = "SMTP Sign-in Error: the server refused the user name or password";
    if (ReadSignInReply("reply to AUTH", signIn.password) != 334)
        ThrowRefusal(refused, signIn.password);
    SendSecret(Base64Encoded(signIn.user), "****");
    if (ReadSignInReply("reply to the user name", signIn.password) != 334)
        ThrowRefusal(refused, signIn.password);
    SendSecret(Base64Encoded(signIn.password), "****");
    if (ReadSignInReply("reply to the password", signIn.password) / 100 != 2)
        ThrowRefusal(refused, signIn.password);
}

// A server may echo what it was sent: the sign-in's replies are logged with
// the password masked.
int CSmtpSession::ReadSignInReply(const char* answering, const char* password)
{
    const CTrafficLogPause pause(*this);
    const int code = ReadSmtpReply(answering);
    if (pause.WasLogging())
        logSink.Add(QuotedServerReply(lastReply.c_str(), password).c_str());
    return code;
}

void CSmtpSession::SendSecret(const std::string& command, const char* logged)
{
    const CTrafficLogPause pause(*this);
    SendFormatted("%s", command.c_str());
    if (pause.WasLogging())
        logSink.Add(logged);
}

// C: MAIL FROM:<alice@example.org>   S: 250 2.1.0 Ok
void CSmtpSession::MailFrom(const char* address)
{
    SendFormatted("MAIL FROM:<%s>", address);
    dataStarted = 0;
    if (!IsPositiveSmtpCode(ReadSmtpReply("reply to MAIL")))
        ThrowRefusal("SMTP MAIL command failed");
}

// C: RCPT TO:<bob@example.org>   S: 250 2.1.5 Ok
// "Bob <bob@example.org>", as an author's address reads, names the address
// alone. An address too long for any server is refused here, where it would
// otherwise be cut.
int CSmtpSession::RcptTo(const char* recipient)
{
    const std::string address = EnvelopeAddress(recipient);
    if (address.size() > kLongestPath)
    {
        lastReply.clear();
        return 0;
    }
    SendFormatted("RCPT TO:<%s>", address.c_str());
    return IsPositiveSmtpCode(ReadSmtpReply("reply to RCPT")) ? 1 : 0;
}

// C: DATA   S: 354 End data with <CR><LF>.<CR><LF>
void CSmtpSession::WriteData(const char* text)
{
    if (!dataStarted)
    {
        SendFormatted("DATA");
        if (!IsPositiveSmtpCode(ReadSmtpReply("reply to DATA")))
            ThrowRefusal("SMTP DATA command failed");
        dataStarted = 1;
        dataLines = CDataLineState();
    }
    SendData(TransparentData(text, dataLines));
}

// C: .   S: 250 2.0.0 Ok: queued as 12345
void CSmtpSession::EndData()
{
    WriteData("");
    SendData(dataLines.atLineStart ? ".\r\n" : "\r\n.\r\n");
    dataStarted = 0;
    if (!IsPositiveSmtpCode(ReadSmtpReply("reply to the end of the data")))
        ThrowRefusal("SMTP DATA command failed");
}

// C: QUIT   S: 221 2.0.0 Bye
// A broken session gets no QUIT: its server is gone, or answers something
// else, and would only make us wait once more for nothing.
void CSmtpSession::Quit()
{
    if (IsConnected() && !IsBroken())
    {
        try
        {
            SendFormatted("QUIT");
            ReadSmtpReply("reply to QUIT");
        }
        catch (const CSocketException&)
        {
        }
    }
    Disconnect();
}

// A line break inside a command would end it early and send the rest as a
// command of its own: such a command is never sent.
void CSmtpSession::SendFormatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (HasLineBreak(line))
        throw CSocketException(SocketCommandRefused,
                               "SMTP Error: a command holds a line break and is not sent.");
    SendCommand();
}

int CSmtpSession::ReadSmtpReply(const char* answering, CSmtpExtensions* offered)
{
    int code = 0;
    for (bool first = true;; first = false)
    {
        bool wholeLine = ReadReply();
        CSmtpReplyLine reply;
        if (!ParseSmtpReplyLine(line, &reply) || (!first && reply.code != code))
            BreakOnNonsense(answering);
        code = reply.code;
        if (offered != nullptr && !first)
            offered->AddLine(reply.text);
        const bool last = reply.last;
        lastReply = line;
        // RFC 5321 allows 512 octets a line; the rest of a longer one is
        // passed over.
        CResponsePiece piece;
        while (!wholeLine)
        {
            ReadResponsePiece(&piece);
            wholeLine = piece.endsLine;
        }
        if (last)
            return code;
    }
}

void CSmtpSession::BreakOnNonsense(const char* answering)
{
    char text[128];
    std::snprintf(text, sizeof text, "SMTP Error: the server's %s could not be understood.", answering);
    Break(CSocketException(SocketCommandRefused, text));
}

void CSmtpSession::ThrowRefusal(const char* refused, const char* password)
{
    char text[512];
    std::snprintf(text, sizeof text, "%s. The server answered \"%s\".", refused,
                  QuotedServerReply(lastReply.c_str(), password).c_str());
    throw CSocketException(SocketCommandRefused, text);
}

void CSmtpSession::BreakWithoutTls(const char* host, const char* why)
{
    char text[256];
    std::snprintf(text, sizeof text, "SMTP Error: server %s %s; the account requires TLS.", host, why);
    Break(CSocketException(SocketCommandRefused, text));
}

void CSmtpSession::SendData(const std::string& data)
{
    ThrowIfBroken();
    if (ReportIf(socket == nullptr))
        throw CSocketException(SocketWriteError, nullptr);
    if (data.empty())
        return;
    try
    {
        socket->WriteText(data.c_str());
    }
    catch (const CSocketException& failure)
    {
        Break(failure);
    }
}
