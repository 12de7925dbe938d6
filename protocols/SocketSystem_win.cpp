/*
 * Maps the socket calls onto WinSock and select. StartLibrary has to succeed before the other
 * calls can work. Sockets are made non-blocking when opened, so a transfer or connect that cannot
 * finish at once gives WSAEWOULDBLOCK, which becomes Pending and sends the caller to WaitReady.
 * Error numbers come from WSAGetLastError, which is kept per thread and is changed by later
 * WinSock calls, so LastFailure belongs right after the call that failed.
 */
#include "protocols/SocketSystem.h"

#include <winsock2.h>

#include <cstring>

namespace SocketSystem
{
namespace
{
SOCKET Native(Handle handle)
{
    return static_cast<SOCKET>(handle);
}

Status StatusOfTransfer(int result, int* count)
{
    // A result of 0 is no error: from recv it means that the peer closed, and it goes out as Done
    // with a count of 0.
    if (result != SOCKET_ERROR)
    {
        *count = result;
        return Status::Done;
    }
    return WSAGetLastError() == WSAEWOULDBLOCK ? Status::Pending : Status::Failed;
}
} // namespace

bool StartLibrary(int* errorNumber)
{
    WSADATA data;
    // WSAStartup returns its error number itself; WSAGetLastError cannot be relied on while the
    // library is not started.
    const int error = WSAStartup(MAKEWORD(1, 1), &data);
    *errorNumber = error;
    return error == 0;
}

void StopLibrary()
{
    WSACleanup();
}

bool OpenStream(Handle* handle)
{
    const SOCKET created = socket(AF_INET, SOCK_STREAM, 0);
    if (created == INVALID_SOCKET)
        return false;
    u_long nonBlocking = 1;
    if (ioctlsocket(created, FIONBIO, &nonBlocking) != 0)
    {
        // The caller gets no handle on failure, so the socket has to be closed here or it would
        // leak.
        closesocket(created);
        return false;
    }
    *handle = static_cast<Handle>(created);
    return true;
}

void Close(Handle handle)
{
    closesocket(Native(handle));
}

bool LookUpName(const char* host, std::uint32_t* address)
{
    // The entry belongs to WinSock, which reuses it for the thread's next lookup: it is copied
    // from and never freed.
    const hostent* entry = gethostbyname(host);
    if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_addr_list[0] == nullptr)
        return false;
    std::memcpy(address, entry->h_addr_list[0], sizeof *address);
    return true;
}

bool ParseDotted(const char* host, std::uint32_t* address)
{
    const unsigned long parsed = inet_addr(host);
    // INADDR_NONE has the same bits as the broadcast address, so that address also counts as not
    // parsed.
    if (parsed == INADDR_NONE)
        return false;
    *address = parsed;
    return true;
}

Status StartConnect(Handle handle, std::uint32_t address, unsigned short port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    if (connect(Native(handle), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return Status::Done;
    // WinSock reports a connect under way as WSAEWOULDBLOCK, not as WSAEINPROGRESS.
    return WSAGetLastError() == WSAEWOULDBLOCK ? Status::Pending : Status::Failed;
}

namespace
{
Failure FailureOf(int error)
{
    if (error == 0)
        return Failure::None;
    if (error == WSAECONNREFUSED)
        return Failure::Refused;
    // An aborted connection is one reset on this side.
    if (error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAENETRESET)
        return Failure::Reset;
    return Failure::Other;
}
} // namespace

Failure ConnectFailure(Handle handle)
{
    int error = 0;
    int length = sizeof error;
    if (getsockopt(Native(handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return Failure::Other;
    return FailureOf(error);
}

Failure LastFailure()
{
    const int error = WSAGetLastError();
    // An error of 0 is reported as Other, since FailureOf would make it None although the caller
    // asks about a failure.
    return error == 0 ? Failure::Other : FailureOf(error);
}

Status Receive(Handle handle, char* target, int size, int* count)
{
    return StatusOfTransfer(recv(Native(handle), target, size, 0), count);
}

Status Send(Handle handle, const char* bytes, int size, int* count)
{
    return StatusOfTransfer(send(Native(handle), bytes, size, 0), count);
}

// WinSock reports a failed connect in the exception set, a finished one in the
// write set.
Readiness WaitReady(Handle handle, Direction direction, int milliseconds)
{
    // select overwrites the sets with its findings, so they are built afresh for each call.
    fd_set watched;
    FD_ZERO(&watched);
    FD_SET(Native(handle), &watched);
    fd_set failed;
    FD_ZERO(&failed);
    // Without this entry a refused connect would never wake select and would pass for a time-out.
    if (direction == Direction::Connect)
        FD_SET(Native(handle), &failed);
    timeval wait;
    // The wait is split into seconds and microseconds: 2500 ms becomes 2 s and 500000 µs.
    wait.tv_sec = milliseconds / 1000;
    wait.tv_usec = (milliseconds % 1000) * 1000;
    fd_set* readSet = direction == Direction::Read ? &watched : nullptr;
    fd_set* writeSet = direction == Direction::Read ? nullptr : &watched;
    // WinSock ignores the first argument, so 0 will do.
    const int ready = select(0, readSet, writeSet, &failed, &wait);
    if (ready > 0)
        return Readiness::Ready;
    return ready == 0 ? Readiness::TimedOut : Readiness::Failed;
}
} // namespace SocketSystem
