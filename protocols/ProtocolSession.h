// The command-and-reply engine that the line protocols (POP3, IMAP4, SMTP)
// share: a command goes out from line, a reply comes back into it, and the
// lines of a multi-line response follow with their stuffing dots taken off.
// The traffic is copied to the session's log when logTraffic is set.
//
// An exchange that fails (a write or a read fails or times out, or a reply
// makes no sense to the protocol) breaks the session: what the stream holds
// next may answer an earlier command, so nothing more is read from it or sent
// on it. Every later command or read throws the exception that broke the
// session, at once, and a broken session is closed without a word to the
// server.
//
// What one reply may hold (the status line with the lines or literals that
// follow it, up to the next command) is bounded, so that a server that sends
// without end fails the exchange instead of keeping the check reading.
#ifndef QUORBINET_PROTOCOLS_PROTOCOLSESSION_H
#define QUORBINET_PROTOCOLS_PROTOCOLSESSION_H

#include "base/LogSink.h"
#include "protocols/MailSocket.h"
#include "protocols/ResponsePiece.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

// The most that one reply may hold, its line ends included. A mailbox's
// listing or a message's text stays far below them.
struct CReplyBounds
{
    std::uint32_t lines = 1000000;
    std::uint64_t bytes = 64u * 1024 * 1024;
};

class CProtocolSession
{
  public:
    // seconds bounds every wait of the connections the session makes: the
    // lookup, the connect, each receive and each send.
    CProtocolSession(CLogSink& sink, unsigned seconds) : logSink(sink), timeoutSecs(seconds) {}
    CProtocolSession(const CProtocolSession&) = delete;
    CProtocolSession& operator=(const CProtocolSession&) = delete;
    virtual ~CProtocolSession() = default;

    // Takes over connection for the exchanges that follow, closing the one
    // held before; the session is no longer broken.
    void Attach(std::unique_ptr<CMailSocket> connection);

    // Sends line and CR LF.
    void SendCommand();
    // Keeps line and CR LF for SendQueued, logged as SendCommand logs it: a
    // window of pipelined commands goes out in one send. Their replies,
    // read in order, count against the bounds of one reply together.
    void QueueCommand();
    void SendQueued();
    // Reads one reply line into line, at most 512 characters of it; true when
    // they are a whole line.
    bool ReadReply();
    // The next piece of the multi-line response that follows a status reply,
    // its stuffing dot taken off; false at the line of one dot that ends it.
    bool ReadResponsePiece(CResponsePiece* piece);

    // Reads between 1 and size bytes of the literal that the reply just read
    // announced (IMAP4); the line that goes on after it is read as a reply of
    // its own. The bytes are not logged.
    int ReadLiteral(char* buffer, int size);

    bool IsConnected() const { return socket != nullptr; }
    bool IsBroken() const { return brokenBy != nullptr; }

    // A session clears it around a command that carries a password.
    std::int32_t logTraffic = 0;
    // How the connections the session makes are secured. With TLS chosen,
    // TLS is required: a server that cannot give it fails the login.
    CTlsSettings tls;
    // The command being sent and, after a read, the reply just received.
    char line[516] = {};
    // Null while not connected.
    std::unique_ptr<CMailSocket> socket;
    CReplyBounds replyBounds;

  protected:
    // Throws the exception that broke the session, if one did.
    void ThrowIfBroken() const;
    // Breaks the session with failure (a CSocketException or
    // CMessageException) and throws it.
    template <typename Failure> [[noreturn]] void Break(const Failure& failure)
    {
        brokenBy = std::make_exception_ptr(failure);
        throw failure;
    }
    // Switches the connection to TLS after the server's positive reply to
    // STARTTLS (or STLS); bytes that came after that reply are dropped. A
    // failed handshake breaks the session.
    void StartTls(const char* host);
    // For a server that cannot give the TLS the account requires: it gets no
    // user name and no password, and the session is left broken, so Logout
    // sends nothing more in the clear either. Throws CMessageException code
    // with "<protocol> Login Error: server <host> <why>; ...".
    [[noreturn]] void BreakWithoutTls(std::int32_t code, const char* protocol, const char* host,
                                      const char* why);
    // Closes the connection without a word to the server.
    void Disconnect() { socket.reset(); }

    CLogSink& logSink;
    const unsigned timeoutSecs;

  private:
    void ReadPiece(CResponsePiece* piece);
    // Counts received bytes (and a line when one ended) against the bounds
    // of the reply; breaks the session past them.
    void CountReceived(std::uint64_t bytes, bool endedLine);

    void Send(const std::string& commands);

    std::exception_ptr brokenBy;
    std::string queuedCommands;
    // Whether the next read starts a line: the last one ended its line.
    bool atLineStart = true;
    // What the reply to the last command has held so far.
    std::uint32_t replyLines = 0;
    std::uint64_t replyBytes = 0;
};

// Stops the traffic log of a session while it lives, around a command that
// carries a password, and restores it.
class CTrafficLogPause
{
  public:
    explicit CTrafficLogPause(CProtocolSession& protocolSession)
        : session(protocolSession), saved(protocolSession.logTraffic)
    {
        session.logTraffic = 0;
    }
    ~CTrafficLogPause() { session.logTraffic = saved; }
    CTrafficLogPause(const CTrafficLogPause&) = delete;
    CTrafficLogPause& operator=(const CTrafficLogPause&) = delete;

    std::int32_t WasLogging() const { return saved; }

  private:
    CProtocolSession& session;
    std::int32_t saved;
};

#endif
