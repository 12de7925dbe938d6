/*
 * Carries bytes over a stream socket by turning non-blocking operations into calls that wait,
 * bounded by a time-out, the network deadline and the wait hook. Connect opens the handle,
 * resolves the name on a helper thread and connects; Receive and Send then run their operation
 * through TransferWithin. The inner functions report an Outcome, and the outer ones turn a bad one
 * into a CSocketException whose text names the cause. StartWinSock and StopWinSock share a count
 * of users, so that the first starts the library and the last stops it.
 */
#include "protocols/SocketStream.h"

#include "base/NetworkWait.h"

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
using SocketSystem::Failure;
using SocketSystem::Handle;
using SocketSystem::Outcome;
using SocketSystem::Readiness;
using SocketSystem::Status;

namespace
{
// Successful StartWinSock calls not yet matched by StopWinSock; the library is kept running while
// this is above zero.
int winSockUsers = 0;

using Clock = std::chrono::steady_clock;

// A fixed point in time lets several waits share one time-out, and on the steady clock a change of
// the system time does not move it.
Clock::time_point DeadlineAfter(unsigned seconds)
{
    return Clock::now() + std::chrono::seconds(seconds);
}

// A deadline already passed gives 0 and a very distant one INT_MAX, so the cast can neither turn
// negative nor overflow.
int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Between slices of this length a wait runs the installed hook's work.
constexpr int kWaitSliceMs = 50;

// The earlier of the wait's own end and the network deadline.
Clock::time_point EndOfWait(Clock::time_point deadline)
{
    const CNetworkDeadlineState& network = CurrentNetworkDeadline();
    // With 30 seconds left of the wait and 10 until an active network deadline, the sleep is
    // bounded by 10; ReasonToStop then tells which limit was reached.
    return network.active ? std::min(deadline, network.at) : deadline;
}

// Done while the wait may go on; otherwise why it must end.
Outcome ReasonToStop(Clock::time_point deadline)
{
    // The order decides the message: abandonment comes first, and when both limits have passed the
    // result is Overdue, not TimedOut.
    if (AreWaitsAbandoned())
        return Outcome::Abandoned;
    const CNetworkDeadlineState& network = CurrentNetworkDeadline();
    const Clock::time_point now = Clock::now();
    if (network.active && now >= network.at)
        return Outcome::Overdue;
    return now >= deadline ? Outcome::TimedOut : Outcome::Done;
}

// The wait slept in slices while a hook is installed, its work run between
// them. Done when the socket is ready.
Outcome WaitReadyWithin(Handle handle, Direction direction, Clock::time_point deadline)
{
    for (;;)
    {
        // Checked before each sleep, so a hook that abandons the wait during its pending work ends
        // the loop on the next round.
        const Outcome stop = ReasonToStop(deadline);
        if (stop != Outcome::Done)
            return stop;
        CWaitHook* hook = InstalledWaitHook();
        const int left = MillisecondsUntil(EndOfWait(deadline));
        // With a hook installed and 120 ms left, the sleeps are about 50, 50 and 20 ms; without
        // one a single sleep covers all 120.
        const Readiness readiness =
            SocketSystem::WaitReady(handle, direction, hook != nullptr ? std::min(left, kWaitSliceMs) : left);
        if (readiness == Readiness::Ready)
            return Outcome::Done;
        if (readiness == Readiness::Failed)
            return Outcome::Failed;
        if (hook != nullptr)
            hook->RunPendingWork();
    }
}

// Repeats a non-blocking operation until it is done or fails, waiting for the
// socket between tries; all the waits together last at most seconds. A
// stream that never makes the operation wait still ends at the network
// deadline or when the hook abandons it.
template <typename Operation>
Outcome TransferWithin(Handle handle, Direction direction, unsigned seconds, Operation operation)
{
    // Set once for all rounds: of 30 seconds, a first wait of 20 leaves 10 for the next.
    const Clock::time_point deadline = DeadlineAfter(seconds);
    for (;;)
    {
        const Outcome stop = ReasonToStop(deadline);
        if (stop != Outcome::Done)
            return stop;
        // Tried before any waiting, since the socket may be able to serve it at once.
        const Status status = operation();
        if (status == Status::Done)
            return Outcome::Done;
        if (status == Status::Failed)
            return Outcome::Failed;
        // Readiness is no promise: the operation may still be pending on the next try, and the
        // loop then waits again.
        const Outcome waited = WaitReadyWithin(handle, direction, deadline);
        if (waited != Outcome::Done)
            return waited;
    }
}

// A failed connect sets failure to why.
Outcome ConnectWithin(Handle handle, std::uint32_t address, unsigned short port, unsigned seconds,
                      Failure* failure)
{
    const Status status = SocketSystem::StartConnect(handle, address, port);
    if (status == Status::Failed)
        *failure = SocketSystem::LastFailure();
    if (status != Status::Pending)
        return status == Status::Done ? Outcome::Done : Outcome::Failed;
    // Ready means only that the attempt has ended, well or badly; ConnectFailure then tells which.
    const Outcome waited = WaitReadyWithin(handle, Direction::Connect, DeadlineAfter(seconds));
    // Here failure keeps the value the caller gave it.
    if (waited != Outcome::Done)
        return waited;
    *failure = SocketSystem::ConnectFailure(handle);
    return *failure == Failure::None ? Outcome::Done : Outcome::Failed;
}

// What a lookup thread hands back. Shared with the thread, which may outlive
// the wait for it.
struct CLookUpResult
{
    // Guards the three result fields below, which the lookup thread writes and the waiting thread
    // reads.
    std::mutex mutex;
    std::condition_variable finished;
    // Until this is set, found and address hold no answer.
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
        // The thread captures copies of lookUp and the host text, because once detached it may
        // still run after the caller's own are gone.
        std::thread(
            [result, lookUp, name = std::string(host)]
            {
                std::uint32_t found = 0;
                // Runs without the lock, so that a resolver that blocks cannot keep the waiting
                // side from timing out.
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
    const Clock::time_point deadline = DeadlineAfter(seconds);
    std::unique_lock<std::mutex> lock(result->mutex);
    // Read under the lock; a lookup that has already finished skips the loop, and with it the
    // check of the limits.
    while (!result->done)
    {
        const Outcome stop = ReasonToStop(deadline);
        if (stop != Outcome::Done)
            return stop;
        CWaitHook* hook = InstalledWaitHook();
        const int left = MillisecondsUntil(EndOfWait(deadline));
        const int slice = hook != nullptr ? std::min(left, kWaitSliceMs) : left;
        // The mutex is free during the sleep, so the thread can store its result; the predicate
        // filters out wake-ups that bring none.
        if (result->finished.wait_for(lock, std::chrono::milliseconds(slice), [&] { return result->done; }))
            break;
        if (hook != nullptr)
        {
            // The hook's work may take a while and must not hold up the lookup thread, so it runs
            // unlocked; the lock is taken again before done is read.
            lock.unlock();
            hook->RunPendingWork();
            lock.lock();
        }
    }
    *address = result->address;
    return result->found ? Outcome::Done : Outcome::Failed;
}

const char* PluralEnding(unsigned count)
{
    return count == 1 ? "" : "s";
}

// Text beyond 511 characters is cut; the attribute lets the compiler check the arguments against
// the format.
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

bool IsStop(Outcome outcome)
{
    return outcome == Outcome::Abandoned || outcome == Outcome::Overdue;
}

// A wait that the hook abandoned or the network deadline ended: failure, the
// text of what failed, and why.
[[noreturn]] void ThrowStopped(std::int32_t code, const char* failure, Outcome outcome)
{
    if (outcome == Outcome::Abandoned)
        ThrowSocketError(code, "%s The check was stopped.", failure);
    // The number comes from the network deadline, not from the time-out of the wait that it cut
    // short.
    const unsigned seconds = CurrentNetworkDeadline().seconds;
    ThrowSocketError(code, "%s The server kept the check of the account beyond %u second%s.", failure,
                     seconds, PluralEnding(seconds));
}

const char* FailureReason(Failure failure)
{
    switch (failure)
    {
    case Failure::Refused:
        return ": connection refused";
    case Failure::Reset:
        return ": connection reset";
    default:
        return "";
    }
}

// A refused connection to mail.example.org on port 110 reads "Call to connect failed: Server
// mail.example.org. Port 110: connection refused."
[[noreturn]] void ThrowConnectFailed(const char* host, unsigned short port, Outcome outcome, unsigned seconds,
                                     Failure failure = Failure::Other)
{
    if (IsStop(outcome))
    {
        char stopped[300];
        // Cutting a long host name here leaves room in ThrowSocketError's larger buffer for the
        // reason added behind it.
        std::snprintf(stopped, sizeof stopped, "Call to connect failed: Server %s. Port %u.", host, port);
        ThrowStopped(SocketConnectError, stopped, outcome);
    }
    if (outcome == Outcome::TimedOut)
        ThrowSocketError(
            SocketConnectError,
            "Call to connect failed: Server %s. Port %u: no answer from the server within %u second%s.", host,
            port, seconds, PluralEnding(seconds));
    ThrowSocketError(SocketConnectError, "Call to connect failed: Server %s. Port %u%s.", host, port,
                     FailureReason(failure));
}
} // namespace

std::uint32_t ResolveHost(const char* host, unsigned short port, unsigned timeoutSecs,
                          const SocketSystem::NameLookUp& lookUp)
{
    if (host[0] == '\0')
        ThrowSocketError(SocketConnectError, "Unable to connect to server: no server name is set (port %u).",
                         port);
    std::uint32_t address = 0;
    const Outcome outcome = LookUpWithin(lookUp, host, timeoutSecs, &address);
    if (outcome == Outcome::Done || SocketSystem::ParseDotted(host, &address))
        return address;
    if (IsStop(outcome))
        ThrowConnectFailed(host, port, outcome, timeoutSecs);
    if (outcome == Outcome::TimedOut)
        ThrowSocketError(SocketConnectError,
                         "Unable to connect to server %s. Port %u: no answer from the name server within %u "
                         "second%s.",
                         host, port, timeoutSecs, PluralEnding(timeoutSecs));
    ThrowSocketError(SocketConnectError, "Unable to connect to server %s. Port %u: host not found.", host,
                     port);
}

std::unique_ptr<CSocketStream> CSocketStream::Connect(const char* host, unsigned short port,
                                                      unsigned timeoutSecs)
{
    // Owned from the start, so that every failure below closes the handle.
    std::unique_ptr<CSocketStream> stream(new CSocketStream(timeoutSecs, port));
    // The null text makes the exception use the default text of its code.
    if (!SocketSystem::OpenStream(&stream->handle))
        throw CSocketException(SocketConnectError, nullptr);
    // The lookup and the connect each get the full time-out: with 30 seconds, Connect may take
    // about 60 unless the network deadline or the hook ends it sooner.
    const std::uint32_t address = ResolveHost(host, port, timeoutSecs);
    Failure failure = Failure::Other;
    const Outcome outcome = ConnectWithin(stream->handle, address, port, timeoutSecs, &failure);
    if (outcome != Outcome::Done)
        ThrowConnectFailed(host, port, outcome, timeoutSecs, failure);
    return stream;
}

// Also runs when Connect throws, even where no socket could be opened, hence the test for a
// handle.
CSocketStream::~CSocketStream()
{
    if (handle != SocketSystem::NoHandle)
        SocketSystem::Close(handle);
}

// Returns what one successful read brought, which may be less than size, so a caller that needs
// more has to call again.
int CSocketStream::Receive(char* buffer, int size)
{
    int received = 0;
    Failure failure = Failure::Other;
    const Outcome outcome = TransferWithin(handle, Direction::Read, timeoutSecs,
                                           [&]
                                           {
                                               const Status status =
                                                   SocketSystem::Receive(handle, buffer, size, &received);
                                               // Noted beside the failing call; when the wait fails
                                               // instead, failure stays Other and the plain read
                                               // error is thrown.
                                               if (status == Status::Failed)
                                                   failure = SocketSystem::LastFailure();
                                               return status;
                                           });
    if (IsStop(outcome))
        ThrowStopped(SocketReadError, "Socket Read Error.", outcome);
    if (outcome == Outcome::TimedOut)
        ThrowSocketError(SocketReadError, "Socket Read Error: no answer from the server within %u second%s.",
                         timeoutSecs, PluralEnding(timeoutSecs));
    if (outcome == Outcome::Failed && failure == Failure::Reset)
        ThrowSocketError(SocketReadError, "Socket Read Error. Port %u: connection reset.", port);
    // A read that succeeds with 0 bytes means the server closed the connection; it throws, so
    // callers never get 0.
    if (outcome == Outcome::Failed || received == 0)
        throw CSocketException(SocketReadError, nullptr);
    return received;
}

void CSocketStream::Send(const char* bytes, std::size_t length)
{
    while (length > 0)
    {
        // The system call's count is an int, so a greater length goes out in several chunks.
        const int chunk = static_cast<int>(std::min<std::size_t>(length, INT_MAX));
        int sent = 0;
        // Each pass starts a new time-out, so a slow server that keeps taking data is not cut off
        // by it; an active network deadline still bounds the whole.
        const Outcome outcome =
            TransferWithin(handle, Direction::Write, timeoutSecs,
                           [&] { return SocketSystem::Send(handle, bytes, chunk, &sent); });
        if (IsStop(outcome))
            ThrowStopped(SocketWriteError, "Socket Write Error.", outcome);
        if (outcome == Outcome::TimedOut)
            ThrowSocketError(SocketWriteError,
                             "Socket Write Error: the server took no data within %u second%s.", timeoutSecs,
                             PluralEnding(timeoutSecs));
        // A send that took nothing counts as a failure, since the loop would make no progress.
        if (outcome == Outcome::Failed || sent <= 0)
            throw CSocketException(SocketWriteError, nullptr);
        // A send may take only part of the chunk: after 400 of 1000 bytes, the next pass starts at
        // offset 400 with 600 left.
        bytes += sent;
        length -= static_cast<std::size_t>(sent);
    }
}

// Returns 1 and counts the caller, or logs the error and returns 0 with the count unchanged, so a
// later call tries again. Only a successful call is to be matched by StopWinSock.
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
    // Of two users, the first to stop lowers the count to 1 and the second stops the library; a
    // call at 0 changes nothing.
    if (winSockUsers > 0 && --winSockUsers == 0)
        SocketSystem::StopLibrary();
    return 1;
}

int WinSockUserCount()
{
    return winSockUsers;
}
