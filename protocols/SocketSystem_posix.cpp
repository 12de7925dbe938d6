/*
 * Maps the socket calls onto BSD sockets and poll. OpenStream hands out non-blocking descriptors,
 * so connect, recv and send return at once, and their errno becomes Done, Pending or Failed. A
 * caller that gets Pending waits in WaitReady; a connect then ends with ConnectFailure, a transfer
 * is tried again. LastFailure reads the thread's errno, so it has to be asked before another
 * system call overwrites it.
 */
#include "protocols/SocketSystem.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SocketSystem
{
namespace
{
int Descriptor(Handle handle)
{
    return static_cast<int>(handle);
}

bool WouldBlock()
{
    // EINTR belongs here because the signal came before any byte moved, so trying again loses
    // nothing.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

Status StatusOfTransfer(ssize_t result, int* count)
{
    // Zero counts as done: for recv it is the peer's close. In the other cases count is left as it
    // was.
    if (result >= 0)
    {
        *count = static_cast<int>(result);
        return Status::Done;
    }
    return WouldBlock() ? Status::Pending : Status::Failed;
}

short PollEvents(Direction direction)
{
    // A connect that has ended, well or badly, makes the socket writable, so Connect waits for
    // POLLOUT just as Write does.
    return direction == Direction::Read ? POLLIN : POLLOUT;
}
} // namespace

bool StartLibrary(int* errorNumber)
{
    return true;
}

void StopLibrary() {}

bool OpenStream(Handle* handle)
{
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    if (descriptor < 0)
        return false;
    // The flags are read first so that O_NONBLOCK is added to them and does not replace them.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0)
    {
        close(descriptor);
        return false;
    }
    *handle = static_cast<Handle>(descriptor);
    return true;
}

void Close(Handle handle)
{
    close(Descriptor(handle));
}

bool LookUpName(const char* host, std::uint32_t* address)
{
    addrinfo hints{};
    // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0)
        return false;
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

bool ParseDotted(const char* host, std::uint32_t* address)
{
    const in_addr_t parsed = inet_addr(host);
    if (parsed == INADDR_NONE)
        return false;
    *address = parsed;
    return true;
}

Status StartConnect(Handle handle, std::uint32_t address, unsigned short port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // Only the port is converted, as address already is in network order: 993 (0x03E1) is stored
    // as the bytes 03 E1.
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    if (connect(Descriptor(handle), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return Status::Done;
    return errno == EINPROGRESS ? Status::Pending : Status::Failed;
}

namespace
{
Failure FailureOf(int error)
{
    if (error == 0)
        return Failure::None;
    if (error == ECONNREFUSED)
        return Failure::Refused;
    return error == ECONNRESET ? Failure::Reset : Failure::Other;
}
} // namespace

Failure ConnectFailure(Handle handle)
{
    // Reading SO_ERROR also clears it, so a second call would report None for the same failed
    // connect.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(Descriptor(handle), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return Failure::Other;
    return FailureOf(error);
}

Failure LastFailure()
{
    // An errno of 0 would turn into None, which says that nothing failed.
    return errno == 0 ? Failure::Other : FailureOf(errno);
}

Status Receive(Handle handle, char* target, int size, int* count)
{
    return StatusOfTransfer(recv(Descriptor(handle), target, static_cast<size_t>(size), 0), count);
}

Status Send(Handle handle, const char* bytes, int size, int* count)
{
    // A peer that has gone makes send fail with EPIPE instead of raising SIGPIPE.
    return StatusOfTransfer(send(Descriptor(handle), bytes, static_cast<size_t>(size), MSG_NOSIGNAL), count);
}

Readiness WaitReady(Handle handle, Direction direction, int milliseconds)
{
    pollfd watched{};
    watched.fd = Descriptor(handle);
    watched.events = PollEvents(direction);
    int ready;
    do
        ready = poll(&watched, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    // poll reports POLLERR and POLLHUP unasked, so a broken socket is Ready too, and the next call
    // on it tells the error.
    if (ready > 0)
        return Readiness::Ready;
    return ready == 0 ? Readiness::TimedOut : Readiness::Failed;
}
} // namespace SocketSystem
