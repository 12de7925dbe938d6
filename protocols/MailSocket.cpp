#include "protocols/MailSocket.h"

#include "base/ActivityLog.h"
#include "settings/GlobalSettings.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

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

bool ResolveHost(const char* host, std::uint32_t* address)
{
    return SocketSystem::LookUpName(host, address) || SocketSystem::ParseDotted(host, address);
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

CMailSocket* CMailSocket::Connect(const char* host, unsigned short port)
{
    // Owned from the start, so that every failure below closes the handle.
    std::unique_ptr<CMailSocket> socket(new CMailSocket);
    if (!SocketSystem::OpenStream(&socket->handle))
        throw CSocketException(SocketConnectError, nullptr);

    std::uint32_t address = 0;
    if (!ResolveHost(host, &address))
        ThrowSocketError(SocketConnectError, "Unable to connect to server %s.", host);

    const unsigned seconds = g_settings.SocketTimeoutSecs;
    const Outcome outcome = ConnectWithin(socket->handle, address, port, seconds);
    if (outcome != Outcome::Done)
        ThrowConnectFailed(host, outcome, seconds);
    return socket.release();
}

CMailSocket::~CMailSocket()
{
    if (handle != SocketSystem::NoHandle)
        SocketSystem::Close(handle);
}

void CMailSocket::ReadLine(char* buffer, int size)
{
    int stored = 0;
    for (int taken = 0; taken < size - 1; ++taken)
    {
        const char byte = NextByte();
        if (byte == '\n')
        {
            buffer[stored] = '\0';
            lineEnded = true;
            return;
        }
        if (byte != '\r')
            buffer[stored++] = byte;
    }
    buffer[stored] = '\0';
    lineEnded = TakeLineEndOfFullPiece();
}

// A piece that filled the buffer and is followed at once by its line end is
// the whole line: the line end goes with it. Left for the next call, it would
// come back as an empty line, which the protocols read as the end of a header
// block. True when the line end was taken.
bool CMailSocket::TakeLineEndOfFullPiece()
{
    if (PeekByte() == '\r')
        ++readStart;
    if (PeekByte() != '\n')
        return false;
    ++readStart;
    return true;
}

char CMailSocket::NextByte()
{
    if (readStart == readEnd)
    {
        const unsigned seconds = g_settings.SocketTimeoutSecs;
        const Outcome outcome = FillReadBuffer(seconds);
        if (outcome == Outcome::TimedOut)
            ThrowSocketError(SocketReadError,
                             "Socket Read Error: no answer from the server within %u second%s.", seconds,
                             PluralEnding(seconds));
        if (outcome == Outcome::Failed)
            throw CSocketException(SocketReadError, nullptr);
    }
    return readBuffer[readStart++];
}

// The next byte without taking it, or 0 when none can be had; a failure
// shows again at the next read.
char CMailSocket::PeekByte()
{
    if (readStart == readEnd && FillReadBuffer(g_settings.SocketTimeoutSecs) != Outcome::Done)
        return '\0';
    return readBuffer[readStart];
}

Outcome CMailSocket::FillReadBuffer(unsigned seconds)
{
    int received = 0;
    const Outcome outcome = TransferWithin(
        handle, Direction::Read, seconds,
        [&] { return SocketSystem::Receive(handle, readBuffer, sizeof readBuffer, &received); });
    if (outcome != Outcome::Done)
        return outcome;
    if (received == 0)
        return Outcome::Failed;
    readStart = 0;
    readEnd = received;
    return Outcome::Done;
}

void CMailSocket::WriteText(const char* text)
{
    Send(text, std::strlen(text));
}

// The text and its line end go out in one send: after a first small send, the
// system holds back a second one until the server acknowledges the first
// (Nagle's algorithm), and servers delay that acknowledgement by 40 to 200 ms,
// which every command would then wait.
void CMailSocket::WriteLine(const char* text)
{
    std::string line(text);
    line += "\r\n";
    Send(line.data(), line.size());
}

void CMailSocket::Send(const char* bytes, std::size_t length)
{
    const unsigned seconds = g_settings.SocketTimeoutSecs;
    while (length > 0)
    {
        const int chunk = static_cast<int>(std::min<std::size_t>(length, INT_MAX));
        int sent = 0;
        const Outcome outcome =
            TransferWithin(handle, Direction::Write, seconds,
                           [&] { return SocketSystem::Send(handle, bytes, chunk, &sent); });
        if (outcome == Outcome::TimedOut)
            ThrowSocketError(SocketWriteError,
                             "Socket Write Error: the server took no data within %u second%s.", seconds,
                             PluralEnding(seconds));
        if (outcome == Outcome::Failed || sent <= 0)
            throw CSocketException(SocketWriteError, nullptr);
        bytes += sent;
        length -= static_cast<std::size_t>(sent);
    }
}

int StartWinSock()
{
    if (winSockUsers == 0)
    {
        int errorNumber = 0;
        if (!SocketSystem::StartLibrary(&errorNumber))
        {
            char text[64];
            std::snprintf(text, sizeof text, "WinSock Startup Error %d", errorNumber);
            g_activityLog.AddError(text);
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
