/*
 * Runs a scripted TCP peer for socket tests on a thread of its own, over thin wrappers that hide
 * the differences between Winsock and POSIX sockets. A constructor opens the listener, learns its
 * port and only then starts the thread, so a client can connect as soon as the object exists. The
 * thread accepts one connection, plays the script blindly or line by line, and then carries out
 * the chosen ending. The received pieces belong to that thread until it is joined; only the stop
 * flag is shared while it runs, under the mutex.
 */
#include "tests/core/ScriptedServer.h"

#include "tests/core/Dialogue.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <stdexcept>

namespace
{
#ifdef _WIN32
using NativeSocket = SOCKET;
const NativeSocket NoSocket = INVALID_SOCKET;
using AddressLength = int;
// Winsock raises no signal when a peer has gone, so send needs no flag here.
const int NoSignalFlag = 0;
void CloseNative(NativeSocket native)
{
    closesocket(native);
}
#else
using NativeSocket = int;
const NativeSocket NoSocket = -1;
using AddressLength = socklen_t;
// Without this flag, a send to a connection the client has closed would raise SIGPIPE and by
// default kill the whole test process; with it, send just returns an error.
const int NoSignalFlag = MSG_NOSIGNAL;
void CloseNative(NativeSocket native)
{
    close(native);
}
#endif

// Long enough for any honest exchange under an emulator, and for an account
// checked after one that a hostile server held to its deadline (10 time-outs
// of 1 second); short enough that a broken test ends.
const int WaitMilliseconds = 20000;
const auto ChunkPause = std::chrono::milliseconds(20);
// Past the time-out of 1 second that the tests with time-out marks give the
// client, with room for a busy machine.
const auto PastTheTimeOut = std::chrono::milliseconds(1500);

NativeSocket Native(std::uintptr_t handle)
{
    return static_cast<NativeSocket>(handle);
}

// False on a time-out and on a select error alike, so callers treat both as the end of the
// exchange. A closed connection counts as readable: the recv that follows then returns 0.
bool WaitReadable(NativeSocket native, int milliseconds)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(native, &readable);
    // timeval takes whole seconds and the rest in microseconds: 1500 milliseconds become 1 and
    // 500000.
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    // POSIX wants the highest descriptor plus one here; Winsock ignores the argument.
    return select(static_cast<int>(native) + 1, &readable, nullptr, nullptr, &wait) > 0;
}

// The port stays 0 from the value-initialization, which tells bind to let the system pick a free
// one.
sockaddr_in EphemeralLoopbackAddress()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Must run after bind: only then does the socket have the port that the system picked. The result
// is in host byte order, ready for a client to use.
unsigned short BoundPort(NativeSocket native)
{
    sockaddr_in address{};
    AddressLength length = sizeof address;
    getsockname(native, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A socket bound to an ephemeral loopback port; throws when the system
// refuses, which fails the test that asked.
NativeSocket BindLoopback(unsigned short* port, int receiveBufferBytes = 0)
{
    const NativeSocket native = socket(AF_INET, SOCK_STREAM, 0);
    if (native == NoSocket)
        throw std::runtime_error("socket failed");
    // Set before listen, because an accepted connection takes its buffer size from the listening
    // socket. 0 keeps the system's default.
    if (receiveBufferBytes != 0)
        setsockopt(native, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBufferBytes),
                   sizeof receiveBufferBytes);
    const sockaddr_in address = EphemeralLoopbackAddress();
    if (bind(native, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        CloseNative(native);
        throw std::runtime_error("bind failed");
    }
    *port = BoundPort(native);
    return native;
}

NativeSocket ListenOnLoopback(unsigned short* port, int backlog, int receiveBufferBytes = 0)
{
    const NativeSocket native = BindLoopback(port, receiveBufferBytes);
    if (listen(native, backlog) != 0)
    {
        // The caller gets no handle when this throws, so the socket is closed here first.
        CloseNative(native);
        throw std::runtime_error("listen failed");
    }
    return native;
}

// One send may take only part of the bytes, so the loop goes on from where the last one stopped. A
// failure ends it silently: a client that hangs up early is a normal outcome in these tests, which
// judge by what the client did.
void SendBytes(NativeSocket native, const char* bytes, std::size_t length)
{
    std::size_t sent = 0;
    while (sent < length)
    {
        const int count = send(native, bytes + sent, static_cast<int>(length - sent), NoSignalFlag);
        if (count <= 0)
            return;
        sent += static_cast<std::size_t>(count);
    }
}

// The chunk, with a pause past the client's time-out at each mark.
void SendAll(NativeSocket native, const std::string& chunk)
{
    std::size_t start = 0;
    for (std::size_t mark = chunk.find(kTimeOutMark); mark != std::string::npos;
         mark = chunk.find(kTimeOutMark, start))
    {
        SendBytes(native, chunk.data() + start, mark - start);
        std::this_thread::sleep_for(PastTheTimeOut);
        // Skips the mark itself, which is never sent: a chunk of "ab", mark, "cd" goes out as
        // "ab", a silence of 1.5 seconds, then "cd". Two marks in a row give two silences.
        start = mark + 1;
    }
    SendBytes(native, chunk.data() + start, chunk.size() - start);
}

} // namespace

CScriptedServer::CScriptedServer(std::vector<std::string> chunks, Ending serverEnding, int receiveBufferBytes)
    : script(std::move(chunks)), ending(serverEnding)
{
    listener = static_cast<std::uintptr_t>(ListenOnLoopback(&port, 1, receiveBufferBytes));
    // Last, because Serve reads the listener, the script and the ending without a lock.
    thread = std::thread(&CScriptedServer::Serve, this);
}

CScriptedServer::CScriptedServer(std::vector<std::string> chunks, std::string floodText,
                                 std::chrono::milliseconds pause)
    : script(std::move(chunks)), ending(Ending::Flood), flood(std::move(floodText)), floodPause(pause)
{
    listener = static_cast<std::uintptr_t>(ListenOnLoopback(&port, 1, 0));
    thread = std::thread(&CScriptedServer::Serve, this);
}

CScriptedServer::~CScriptedServer()
{
    {
        // Changing the flag under the mutex keeps the wake-up from being lost between a waiter's
        // check of the flag and its going to sleep.
        std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
    }
    stopSignal.notify_all();
    if (thread.joinable())
        thread.join();
    // Only after the join, since Serve may still be waiting on the listener.
    CloseNative(Native(listener));
}

std::string CScriptedServer::Received()
{
    std::string bytes;
    for (const std::string& piece : ReceivedPieces())
        bytes += piece;
    return bytes;
}

std::vector<std::string> CScriptedServer::ReceivedPieces()
{
    // The join is what makes the pieces readable without a lock. A second call finds the thread no
    // longer joinable and returns the same pieces. With the Stall ending this blocks until that
    // wait runs out.
    if (thread.joinable())
        thread.join();
    return receivedPieces;
}

void CScriptedServer::Serve()
{
    if (!WaitReadable(Native(listener), WaitMilliseconds))
        return;
    const NativeSocket connection = accept(Native(listener), nullptr, nullptr);
    if (connection == NoSocket)
        return;
    // These four endings read from the client and answer its lines; Close and Stall send the whole
    // script without reading.
    if (ending == Ending::Record || ending == Ending::Hangup || ending == Ending::Flood ||
        ending == Ending::Reset)
        Converse(connection);
    else
        SendScript(connection);
    if (ending == Ending::Stall)
        WaitForStop();
    if (ending == Ending::Flood)
        SendFlood(connection);
    if (ending == Ending::Reset)
    {
        // Lingering for no time makes the close a reset.
        linger abrupt{};
        abrupt.l_onoff = 1;
        abrupt.l_linger = 0;
        setsockopt(connection, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abrupt), sizeof abrupt);
    }
    CloseNative(connection);
}

void CScriptedServer::SendScript(std::uintptr_t connection)
{
    for (std::size_t i = 0; i < script.size(); ++i)
    {
        if (i > 0)
            std::this_thread::sleep_for(ChunkPause);
        SendAll(Native(connection), script[i]);
    }
}

void CScriptedServer::Converse(std::uintptr_t connection)
{
    std::size_t next = 0;
    if (next < script.size())
        SendAll(Native(connection), script[next++]);
    char chunk[4096];
    // Hangup and Flood leave as soon as the last chunk is out, without another read. With a single
    // chunk the loop is never entered and nothing is recorded; the other endings read on after the
    // script is used up.
    const bool leaveAtTheEnd = ending == Ending::Hangup || ending == Ending::Flood;
    while (!(leaveAtTheEnd && next == script.size()) && WaitReadable(Native(connection), WaitMilliseconds))
    {
        const int count = recv(Native(connection), chunk, sizeof chunk, 0);
        if (count <= 0)
            break;
        receivedPieces.emplace_back(chunk, static_cast<std::size_t>(count));
        // Chunks are paced by LF bytes, not by receives: two lines arriving in one piece release
        // two chunks, and a line split over two pieces releases one when its LF comes.
        for (char byte : receivedPieces.back())
        {
            if (byte == '\n' && next < script.size())
                SendAll(Native(connection), script[next++]);
            else if (byte == '\n' && ending == Ending::Reset)
                return;
        }
    }
}

void CScriptedServer::WaitForStop()
{
    std::unique_lock<std::mutex> lock(stopMutex);
    // The predicate covers a stop requested before the wait began as well as spurious wake-ups.
    stopSignal.wait_for(lock, std::chrono::milliseconds(WaitMilliseconds), [this] { return stopping; });
}

// Ends when a send fails: the client has closed the connection. Bounded like
// every wait, but beyond the longest a client's check may take in a test.
void CScriptedServer::SendFlood(std::uintptr_t connection)
{
    const auto deadline = std::chrono::steady_clock::now() + 2 * std::chrono::milliseconds(WaitMilliseconds);
    std::unique_lock<std::mutex> lock(stopMutex);
    while (!stopping && std::chrono::steady_clock::now() < deadline)
    {
        // The lock is released around send, which may block while the client's buffers are full,
        // so that the destructor can still set the flag.
        lock.unlock();
        const int count =
            send(Native(connection), flood.data(), static_cast<int>(flood.size()), NoSignalFlag);
        lock.lock();
        if (count <= 0)
            return;
        // Waiting on the signal instead of sleeping lets a stop cut the pause short. A pause of 0
        // sends without a break.
        if (floodPause.count() > 0)
            stopSignal.wait_for(lock, floodPause, [this] { return stopping; });
    }
}

CFullListener::CFullListener()
{
    listener = static_cast<std::uintptr_t>(ListenOnLoopback(&port, 0));
}

CFullListener::~CFullListener()
{
    CloseNative(Native(listener));
}

// Binding makes the system choose a free port; the socket is closed without ever listening, so
// only the number remains.
unsigned short UnusedLoopbackPort()
{
    unsigned short port = 0;
    CloseNative(BindLoopback(&port));
    return port;
}
