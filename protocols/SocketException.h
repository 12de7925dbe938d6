// The exception of the socket layer, thrown by value and caught by reference;
// its text goes to the activity log.
#ifndef QUORBINET_PROTOCOLS_SOCKETEXCEPTION_H
#define QUORBINET_PROTOCOLS_SOCKETEXCEPTION_H

#include "protocols/CodedException.h"

#include <cstdint>

enum SocketErrorCode
{
    SocketConnectError = 0,
    SocketReadError = 1,
    SocketWriteError = 2,
    // A server refused a protocol command (SMTP).
    SocketCommandRefused = 3,
};

class CSocketException : public CCodedException
{
  public:
    // A null or empty message is replaced by the text of the code; a longer one
    // is cut to the array.
    CSocketException(std::int32_t errorCode, const char* text);
};

#endif
