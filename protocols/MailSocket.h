// A connected TCP socket that reads and writes text lines for the mail
// protocols, and the process-wide start and stop of the sockets library.
//
// Every wait (the connect, each receive, each send) is bounded by
// g_settings.SocketTimeoutSecs, read when the call starts; a time-out throws
// CSocketException with a text that names it.
#ifndef QUORBINET_PROTOCOLS_MAILSOCKET_H
#define QUORBINET_PROTOCOLS_MAILSOCKET_H

#include "protocols/SocketException.h"
#include "protocols/SocketSystem.h"

#include <cstddef>

class CMailSocket
{
  public:
    // Connects to host, a name or a dotted IPv4 address, at port (host order).
    // Throws CSocketException code 0. The caller owns the result.
    static CMailSocket* Connect(const char* host, unsigned short port);

    CMailSocket(const CMailSocket&) = delete;
    CMailSocket& operator=(const CMailSocket&) = delete;
    virtual ~CMailSocket();

    // Reads one line into buffer (size >= 1), without its line end. A line
    // takes at most size - 1 bytes from the stream, a CR counting although it
    // is dropped; a longer line is returned in pieces by successive calls, and
    // a line end right after a full piece is taken with it.
    // Throws code 1 when the connection fails or closes, the line's bytes so
    // far being lost.
    void ReadLine(char* buffer, int size);
    // Whether the last ReadLine returned the end of its line; false when the
    // line goes on in the next piece.
    bool EndedLine() const { return lineEnded; }
    // Sends all of text; throws code 2.
    void WriteText(const char* text);
    // Sends text and CR LF; throws code 2.
    void WriteLine(const char* text);

  private:
    CMailSocket() = default;

    char NextByte();
    char PeekByte();
    bool TakeLineEndOfFullPiece();
    SocketSystem::Outcome FillReadBuffer(unsigned seconds);
    void Send(const char* bytes, std::size_t length);

    SocketSystem::Handle handle = SocketSystem::NoHandle;
    // Received bytes not yet returned: readBuffer[readStart] up to readEnd.
    char readBuffer[4096];
    int readStart = 0;
    int readEnd = 0;
    bool lineEnded = true;
};

// Counted: the first start starts the library, the last stop stops it.
// StartWinSock returns 0 after logging "WinSock Startup Error %d" as an error,
// without counting; StopWinSock always returns 1 and ignores surplus stops.
int StartWinSock();
int StopWinSock();
// The number of starts not yet stopped.
int WinSockUserCount();

#endif
