// The SMTP client that sends one message at a time through a POP3 or IMAP
// account's sending server.
#ifndef QUORBINET_PROTOCOLS_SMTPSESSION_H
#define QUORBINET_PROTOCOLS_SMTPSESSION_H

#include "protocols/ProtocolSession.h"
#include "protocols/SmtpReplies.h"

#include <cstdint>
#include <memory>
#include <string>

// The mailbox login that a sending server may ask for (RFC 4954).
struct CSmtpSignIn
{
    const char* user;
    const char* password;
};

// Every reply is read to its last line, so that a reply of several lines
// ("250-...") cannot leave the session answering one command with the reply
// to another. Failures throw CSocketException: code 3 when the server refuses
// a command, with the command's text and the server's reply quoted; a reply
// that is no SMTP reply breaks the session (CProtocolSession), as a read or
// write that fails does.
//
// The traffic is logged when logTraffic is set, the sign-in's secrets as
// "****" (also where the server's replies echo the password), the message's
// text not at all.
class CSmtpSession : public CProtocolSession
{
  public:
    using CProtocolSession::CProtocolSession;
    ~CSmtpSession() override;

    // Connects, secured as tls says, reads the greeting and introduces the
    // client as heloName: "EHLO", or "HELO" for a server that refuses EHLO
    // and is asked for no extension. With STARTTLS chosen the server must
    // offer it; the session then switches to TLS and asks for the extensions
    // again. With signIn, the server must offer AUTH PLAIN or LOGIN; a
    // password goes over a plain connection only to this machine's own
    // server, and is refused before connecting otherwise. A user name or
    // password with a line break is refused before connecting too.
    void Open(const char* host, const char* heloName, unsigned short port,
              const CSmtpSignIn* signIn = nullptr);
    // The same over a connection made elsewhere to host.
    void OpenOn(std::unique_ptr<CMailSocket> connection, const char* host, const char* heloName,
                const CSmtpSignIn* signIn = nullptr);
    // C: MAIL FROM:<address>   S: 250 OK
    void MailFrom(const char* address);
    // C: RCPT TO:<address>   S: 250 OK, with the address of the recipient
    // (EnvelopeAddress); 0 when the server refuses the recipient.
    int RcptTo(const char* recipient);
    // The first call of a transaction sends DATA; then text goes out as lines
    // of the message (TransparentData).
    void WriteData(const char* text);
    // Ends the message's last line, if it is not ended, and the data.
    void EndData();
    // Sends QUIT and reads its reply when connected and not broken, then
    // disconnects; a server that cannot be told is ignored.
    void Quit();

    // "DATA" has been accepted in this transaction.
    std::int32_t dataStarted = 0;
    // What the server's last EHLO reply offered.
    const CSmtpExtensions& Extensions() const { return extensions; }
    // The last line of the last reply; empty when a command was refused
    // before it went out.
    const std::string& LastReply() const { return lastReply; }

  private:
    // Takes over the connection and greets the server over it.
    void Begin(std::unique_ptr<CMailSocket> connection, const char* host, const char* heloName,
               const CSmtpSignIn* signIn);
    void Greet(const char* host, const char* heloName, const CSmtpSignIn* signIn);
    void Hello(const char* heloName, bool extensionsNeeded);
    void StartTlsWithStartTls(const char* host, const char* heloName);
    void SignIn(const char* host, const CSmtpSignIn& signIn);
    void SignInWithLogin(const CSmtpSignIn& signIn);
    // Sends command with the traffic log paused, and logs logged in its place.
    void SendSecret(const std::string& command, const char* logged);
    void SendFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Reads a reply to its last line and returns its code, the lines after
    // the first going to offered; the last line stays in lastReply. answering
    // names the exchange for a reply that is none.
    int ReadSmtpReply(const char* answering, CSmtpExtensions* offered = nullptr);
    // The same with the traffic log showing only the last line, password
    // masked in it.
    int ReadSignInReply(const char* answering, const char* password);
    [[noreturn]] void BreakOnNonsense(const char* answering);
    // Throws code 3 with refused, the failure of the command, and the reply
    // that line holds, password masked in it.
    [[noreturn]] void ThrowRefusal(const char* refused, const char* password = nullptr);
    [[noreturn]] void BreakWithoutTls(const char* host, const char* why);
    void SendData(const std::string& data);

    CSmtpExtensions extensions;
    CDataLineState dataLines;
    std::string lastReply;
};

#endif
