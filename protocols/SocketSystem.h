// The system calls under CSocketStream: one implementation per platform
// (SocketSystem_win.cpp, SocketSystem_posix.cpp), the logic above them shared
// in SocketStream.cpp. Sockets are IPv4 TCP streams in non-blocking mode, so
// that every wait goes through WaitReady and is bounded. Nothing here throws.
#ifndef QUORBINET_PROTOCOLS_SOCKETSYSTEM_H
#define QUORBINET_PROTOCOLS_SOCKETSYSTEM_H

#include <cstdint>
#include <functional>

namespace SocketSystem
{
// Wide enough for a WinSock SOCKET and for a file descriptor.
using Handle = std::uintptr_t;
// INVALID_SOCKET on Windows, -1 elsewhere.
constexpr Handle NoHandle = ~Handle(0);

enum class Status
{
    Done,
    // The operation would block (or, for a connect, is under way): wait, then retry.
    Pending,
    Failed,
};

// How an operation bounded in time ended.
enum class Outcome
{
    Done,
    TimedOut,
    Failed,
    // The installed wait hook asked for every wait to end.
    Abandoned,
    // The network deadline passed.
    Overdue,
};

// Why a connect or transfer failed, as far as a user can act on it.
enum class Failure
{
    None,
    Refused,
    Reset,
    Other,
};

enum class Readiness
{
    Ready,
    TimedOut,
    Failed,
};

enum class Direction
{
    Read,
    Write,
    // A connect under way; ready when it has succeeded or failed.
    Connect,
};

// Starts the library asking for version 1.1; on failure errorNumber is the
// library's error number.
bool StartLibrary(int* errorNumber);
void StopLibrary();

bool OpenStream(Handle* handle);
void Close(Handle handle);

// IPv4 addresses in network order. LookUpName takes the first address a name
// lookup finds, waiting as long as the system's resolver takes; ParseDotted
// reads a dotted address.
bool LookUpName(const char* host, std::uint32_t* address);
// A name lookup of LookUpName's kind; a test puts in one of its own.
using NameLookUp = std::function<bool(const char* host, std::uint32_t* address)>;
bool ParseDotted(const char* host, std::uint32_t* address);

Status StartConnect(Handle handle, std::uint32_t address, unsigned short port);
// After WaitReady(Direction::Connect) reported Ready: None when the connect
// succeeded, otherwise why it failed.
Failure ConnectFailure(Handle handle);
// Why the last call here that returned Status::Failed failed.
Failure LastFailure();

// Done with count set: bytes moved, a received count of 0 meaning the peer
// closed the connection.
Status Receive(Handle handle, char* target, int size, int* count);
Status Send(Handle handle, const char* bytes, int size, int* count);

Readiness WaitReady(Handle handle, Direction direction, int milliseconds);
} // namespace SocketSystem

#endif
