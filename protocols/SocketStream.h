// The byte stream of a TCP connection, and the process-wide start and stop of
// the sockets library.
//
// Every wait (the name lookup, the connect, each receive, each send) is
// bounded by the stream's time-out; one that runs out throws CSocketException
// with a text that names it.
#ifndef QUORBINET_PROTOCOLS_SOCKETSTREAM_H
#define QUORBINET_PROTOCOLS_SOCKETSTREAM_H

#include "base/LogSink.h"
#include "protocols/ByteStream.h"
#include "protocols/SocketException.h"
#include "protocols/SocketSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CSocketStream : public CByteStream
{
  public:
    // Connects to host, a name or a dotted IPv4 address, at port (host order).
    // Throws CSocketException code 0.
    static std::unique_ptr<CSocketStream> Connect(const char* host, unsigned short port,
                                                  unsigned timeoutSecs);

    CSocketStream(const CSocketStream&) = delete;
    CSocketStream& operator=(const CSocketStream&) = delete;
    ~CSocketStream() override;

    int Receive(char* buffer, int size) override;
    void Send(const char* bytes, std::size_t length) override;

  private:
    CSocketStream(unsigned seconds, unsigned short remotePort) : timeoutSecs(seconds), port(remotePort) {}

    SocketSystem::Handle handle = SocketSystem::NoHandle;
    unsigned timeoutSecs;
    // The server's, for the texts of failures.
    unsigned short port;
};

// The address of host in network order: what lookUp finds for the name, else
// the host read as a dotted address. The lookup runs on a thread of its own
// and is waited for at most timeoutSecs; one that takes longer is left to end
// by itself. Throws CSocketException code 0, "Unable to connect to server %s."
// followed by the port and why (not found, or the lookup ran out of time).
std::uint32_t ResolveHost(const char* host, unsigned short port, unsigned timeoutSecs,
                          const SocketSystem::NameLookUp& lookUp = SocketSystem::LookUpName);

// Counted: the first start starts the library, the last stop stops it.
// StartWinSock returns 0 after writing "WinSock Startup Error %d" to log as an
// error, without counting; StopWinSock always returns 1 and ignores surplus
// stops.
int StartWinSock(CLogSink& log);
int StopWinSock();
// The number of starts not yet stopped.
int WinSockUserCount();

#endif
