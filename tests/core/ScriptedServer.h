// A one-connection TCP server on 127.0.0.1 for the socket tests. It listens on
// an ephemeral port from construction and serves one client on its own thread:
// it sends the script's chunks, either all at once (pausing between them, so
// that they tend to arrive in separate receives) or as the answers of a
// conversation, and ends as asked. A time-out mark in a chunk (Dialogue.h)
// makes it keep silent there for longer than a client's time-out of 1 second.
// Every wait is bounded, so a client that misbehaves fails its test instead
// of hanging it.
//
// On Windows the sockets library must be started (StartWinSock) for the
// server's whole life.
#ifndef QUORBINET_TESTS_CORE_SCRIPTEDSERVER_H
#define QUORBINET_TESTS_CORE_SCRIPTEDSERVER_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CScriptedServer
{
  public:
    enum class Ending
    {
        // Send the script, then close the connection.
        Close,
        // Send the first chunk, and each further one when a line (ending in
        // LF) from the client has arrived; record what the client sends until
        // it closes the connection.
        Record,
        // Send the script, then keep the connection open, reading nothing,
        // until the server is destroyed.
        Stall,
        // As Record, but close the connection as soon as the last chunk is
        // sent: a server that drops the client in the middle of a reply.
        Hangup,
        // As Record, and once the last chunk is sent, send the flood text
        // again and again, pausing between, until the client closes the
        // connection: a server that answers without end.
        Flood,
        // As Record, but once the last chunk is sent, the connection is reset
        // when the client's next line arrives.
        Reset,
    };

    // receiveBufferBytes, when nonzero, shrinks the accepted connection's
    // receive buffer, so that a client's writes fill it soon.
    CScriptedServer(std::vector<std::string> chunks, Ending ending, int receiveBufferBytes = 0);
    // A server that ends in a flood of floodText.
    CScriptedServer(std::vector<std::string> chunks, std::string floodText,
                    std::chrono::milliseconds floodPause);
    CScriptedServer(const CScriptedServer&) = delete;
    CScriptedServer& operator=(const CScriptedServer&) = delete;
    ~CScriptedServer();

    unsigned short Port() const { return port; }
    // Wait for the conversation to end; then the bytes the client sent, as a
    // whole or as the pieces that single receives returned.
    std::string Received();
    std::vector<std::string> ReceivedPieces();

  private:
    void Serve();
    void SendScript(std::uintptr_t connection);
    void Converse(std::uintptr_t connection);
    void WaitForStop();
    void SendFlood(std::uintptr_t connection);

    std::uintptr_t listener;
    unsigned short port = 0;
    std::vector<std::string> script;
    Ending ending;
    std::string flood;
    std::chrono::milliseconds floodPause{0};
    std::vector<std::string> receivedPieces;
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::thread thread;
};

// A listener with the shortest accept queue that never accepts. Once the queue
// is full, a stack that drops further connection requests (as Linux does)
// leaves later connects waiting for an answer.
class CFullListener
{
  public:
    CFullListener();
    CFullListener(const CFullListener&) = delete;
    CFullListener& operator=(const CFullListener&) = delete;
    ~CFullListener();

    unsigned short Port() const { return port; }

  private:
    std::uintptr_t listener;
    unsigned short port = 0;
};

// A loopback port on which nothing listens, so that a connect there is refused.
unsigned short UnusedLoopbackPort();

#endif
