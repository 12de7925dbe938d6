// The text lines of a mail protocol, read from and written to a byte stream.
#ifndef QUORBINET_PROTOCOLS_MAILSOCKET_H
#define QUORBINET_PROTOCOLS_MAILSOCKET_H

#include "protocols/ByteStream.h"
#include "protocols/SocketException.h"
#include "protocols/SocketStream.h"
#include "protocols/TlsStream.h"

#include <exception>
#include <memory>

// Reads the stream ahead into a buffer of its own and cuts lines out of it, so
// bytes received beyond one line wait there for the next. A protocol that
// changes what runs under the lines (STARTTLS) must first make sure that no
// such bytes wait: they came before the change.
class CMailSocket
{
  public:
    // A line reader on a socket connected as CSocketStream::Connect does;
    // with tls in TlsImplicit mode, TLS starts at once. Throws
    // CSocketException code 0.
    static std::unique_ptr<CMailSocket> Connect(const char* host, unsigned short port, unsigned timeoutSecs,
                                                const CTlsSettings& tls = CTlsSettings());

    explicit CMailSocket(std::unique_ptr<CByteStream> byteStream) : stream(std::move(byteStream)) {}
    CMailSocket(const CMailSocket&) = delete;
    CMailSocket& operator=(const CMailSocket&) = delete;
    virtual ~CMailSocket() = default;

    // Reads one line into buffer (size >= 1), without its line end. A line
    // takes at most size - 1 bytes from the stream, a CR counting although it
    // is dropped; a longer line is returned in pieces by successive calls, and
    // a line end right after a full piece is taken with it.
    // Throws CSocketException code 1 when the stream fails, the line's bytes
    // so far being lost. The stream is then out of step with the lines, so
    // every later call throws the same again.
    void ReadLine(char* buffer, int size);
    // Reads between 1 and size bytes (size >= 1) as they come, line ends
    // included: the octets of an IMAP literal. Throws as ReadLine does.
    int ReadBytes(char* buffer, int size);
    // Whether the last ReadLine returned the end of its line; false when the
    // line goes on in the next piece.
    bool EndedLine() const { return lineEnded; }
    // Whether received bytes wait in the buffer, not yet returned by ReadLine.
    bool HasUnreadBytes() const { return readStart < readEnd; }
    // Runs TLS under the lines from now on (StartTlsStream). Bytes still
    // unread came in the clear, before the switch, from anyone on the way:
    // they are dropped, never read as if the server had sent them securely.
    void StartTls(const char* host, const CTlsSettings& tls);
    // Sends all of text; throws code 2.
    void WriteText(const char* text);
    // Sends text and CR LF; throws code 2.
    void WriteLine(const char* text);

  private:
    char NextByte();
    char PeekByte();
    bool TakeLineEndOfFullPiece();
    void FillReadBuffer();

    std::unique_ptr<CByteStream> stream;
    // Received bytes not yet returned: readBuffer[readStart] up to readEnd.
    // Large, so that a listing or a window of replies takes few receives.
    static constexpr int kReadBufferSize = 65536;
    std::unique_ptr<char[]> readBuffer{new char[kReadBufferSize]};
    int readStart = 0;
    int readEnd = 0;
    bool lineEnded = true;
    // The failure of the first read that failed.
    std::exception_ptr readFailure;
};

#endif
