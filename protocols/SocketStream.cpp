#include "protocols/SocketStream.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

using SocketSystem::Direction;
using SocketSystem::Handle;
using SocketSystem::Outcome;
using SocketSystem::Readiness;
using SocketSystem::Status;

namespace
{
int winSockUsers = 0;

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(unsigned seconds)
{
    return Clock::now() + std::chrono::seconds(seconds);
}

int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

Outcome OutcomeOfWait(Readiness readiness)
{
    return readiness == Readiness::TimedOut ? Outcome::TimedOut : Outcome::Failed;
}

// Repeats a non-blocking operation until it is done or fails, waiting for the
// socket between tries; all the waits together last at most seconds.
template <typename Operation>
Outcome TransferWithin(Handle handle, Direction direction, unsigned seconds, Operation operation)
{
    const Clock::time_point deadline = DeadlineAfter(seconds);
    for (;;)
    {
        const Status status = operation();
        if (status == Status::Done)
            return Outcome::Done;
        if (status == Status::Failed)
            return Outcome::Failed;
        const Readiness readiness = SocketSystem::WaitReady(handle, direction, MillisecondsUntil(deadline));
        if (readiness != Readiness::Ready)
            return OutcomeOfWait(readiness);
    }
}

Outcome ConnectWithin(Handle handle, std::uint32_t address, unsigned short port, unsigned seconds)
{
    const Status status = SocketSystem::StartConnect(handle, address, port);
    if (status != Status::Pending)
        return status == Status::Done ? Outcome::Done : Outcome::Failed;
    const Readiness readiness =
        SocketSystem::WaitReady(handle, Direction::Connect, MillisecondsUntil(DeadlineAfter(seconds)));
    if (readiness != Readiness::Ready)
        return OutcomeOfWait(readiness);
    return SocketSystem::ConnectSucceeded(handle) ? Outcome::Done : Outcome::Failed;
}

// What a lookup thread hands back. Shared with the thread, which may outlive
// the wait for it.
struct CLookUpResult
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool found = false;
    std::uint32_t address = 0;
};

// The system resolvers offer no time-out of their own, so the lookup runs on
// a thread that is waited for only as long as the time-out allows. A thread
// that cannot be started counts as a failed lookup.
Outcome LookUpWithin(const SocketSystem::NameLookUp& lookUp, const char* host, unsigned seconds,
                     std::uint32_t* address)
{
    auto result = std::make_shared<CLookUpResult>();
    try
    {
        std::thread(
            [result, lookUp, name = std::string(host)]
            {
                std::uint32_t found = 0;
                const bool isFound = lookUp(name.c_str(), &found);
                const std::lock_guard<std::mutex> lock(result->mutex);
                result->done = true;
                result->found = isFound;
                result->address = found;
                result->finished.notify_all();
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        return Outcome::Failed;
    }
    std::unique_lock<std::mutex> lock(result->mutex);
    if (!result->finished.wait_for(lock, std::chrono::seconds(seconds), [&] { return result->done; }))
        return Outcome::TimedOut;
    *address = result->address;
    return result->found ? Outcome::Done : Outcome::Failed;
}

const char* PluralEnding(unsigned count)
{
    return count == 1 ? "" : "s";
}

[[noreturn]] __attribute__((format(printf, 2, 3))) void ThrowSocketError(std::int32_t code,
                                                                         const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    throw CSocketException(code, text);
}

[[noreturn]] void ThrowConnectFailed(const char* host, Outcome outcome, unsigned seconds)
{
    if (outcome == Outcome::TimedOut)
        ThrowSocketError(SocketConnectError,
                         "Call to connect failed: Server %s. No answer from the server within %u second%s.",
                         host, seconds, PluralEnding(seconds));
    ThrowSocketError(SocketConnectError, "Call to connect failed: Server %s.", host);
}
} // namespace

std::uint32_t ResolveHost(const char* host, unsigned timeoutSecs, const SocketSystem::NameLookUp& lookUp)
{
    std::uint32_t address = 0;
    const Outcome outcome = LookUpWithin(lookUp, host, timeoutSecs, &address);
    if (outcome == Outcome::Done || SocketSystem::ParseDotted(host, &address))
        return address;
    if (outcome == Outcome::TimedOut)
        ThrowSocketError(SocketConnectError,
                         "Unable to connect to server %s. No answer from the name server within %u second%s.",
                         host, timeoutSecs, PluralEnding(timeoutSecs));
    ThrowSocketError(SocketConnectError, "Unable to connect to server %s.", host);
}

std::unique_ptr<CSocketStream> CSocketStream::Connect(const char* host, unsigned short port,
                                                      unsigned timeoutSecs)
{
    // Owned from the start, so that every failure below closes the handle.
    std::unique_ptr<CSocketStream> stream(new CSocketStream(timeoutSecs));
    if (!SocketSystem::OpenStream(&stream->handle))
        throw CSocketException(SocketConnectError, nullptr);
    const std::uint32_t address = ResolveHost(host, timeoutSecs);
    const Outcome outcome = ConnectWithin(stream->handle, address, port, timeoutSecs);
    if (outcome != Outcome::Done)
        ThrowConnectFailed(host, outcome, timeoutSecs);
    return stream;
}

CSocketStream::~CSocketStream()
{
    if (handle != SocketSystem::NoHandle)
        SocketSystem::Close(handle);
}

int CSocketStream::Receive(char* buffer, int size)
{
    int received = 0;
    const Outcome outcome =
        TransferWithin(handle, Direction::Read, timeoutSecs,
                       [&] { return SocketSystem::Receive(handle, buffer, size, &received); });
    if (outcome == Outcome::TimedOut)
        ThrowSocketError(SocketReadError, "Socket Read Error: no answer from the server within %u second%s.",
                         timeoutSecs, PluralEnding(timeoutSecs));
    if (outcome == Outcome::Failed || received == 0)
        throw CSocketException(SocketReadError, nullptr);
    return received;
}

void CSocketStream::Send(const char* bytes, std::size_t length)
{
    while (length > 0)
    {
        const int chunk = static_cast<int>(std::min<std::size_t>(length, INT_MAX));
        int sent = 0;
        const Outcome outcome =
            TransferWithin(handle, Direction::Write, timeoutSecs,
                           [&] { return SocketSystem::Send(handle, bytes, chunk, &sent); });
        if (outcome == Outcome::TimedOut)
            ThrowSocketError(SocketWriteError,
                             "Socket Write Error: the server took no data within %u second%s.", timeoutSecs,
                             PluralEnding(timeoutSecs));
        if (outcome == Outcome::Failed || sent <= 0)
            throw CSocketException(SocketWriteError, nullptr);
        bytes += sent;
        length -= static_cast<std::size_t>(sent);
    }
}

int StartWinSock(CLogSink& log)
{
    if (winSockUsers == 0)
    {
        int errorNumber = 0;
        if (!SocketSystem::StartLibrary(&errorNumber))
        {
            char text[64];
            std::snprintf(text, sizeof text, "WinSock Startup Error %d", errorNumber);
            log.AddError(text);
            return 0;
        }
    }
    ++winSockUsers;
    return 1;
}

int StopWinSock()
{
    if (winSockUsers > 0 && --winSockUsers == 0)
        SocketSystem::StopLibrary();
    return 1;
}

int WinSockUserCount()
{
    return winSockUsers;
}
