// The bytes under a session's line reader: a plain socket, and later a TLS
// connection over one. Each wait of a stream is bounded by the time-out it was
// opened with.
#ifndef QUORBINET_PROTOCOLS_BYTESTREAM_H
#define QUORBINET_PROTOCOLS_BYTESTREAM_H

#include <cstddef>

class CByteStream
{
  public:
    virtual ~CByteStream() = default;

    // Waits for bytes and stores between 1 and size of them (size >= 1);
    // returns how many. Throws CSocketException code 1 when the connection
    // fails or closes, or when nothing arrives in time.
    virtual int Receive(char* buffer, int size) = 0;
    // Sends all length bytes. Throws code 2.
    virtual void Send(const char* bytes, std::size_t length) = 0;
};

#endif
