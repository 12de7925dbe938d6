/*
 * Gives each socket failure its default text, handed to the base class beside the caller's own;
 * SocketCommandRefused and unknown codes share the general one.
 */
#include "protocols/SocketException.h"

namespace
{
const char* TextOfCode(std::int32_t code)
{
    switch (code)
    {
    case SocketConnectError:
        return "Socket Connect Error";
    case SocketReadError:
        return "Socket Read Error";
    case SocketWriteError:
        return "Socket Write Error";
    default:
        return "General Socket Error";
    }
}
} // namespace

CSocketException::CSocketException(std::int32_t errorCode, const char* text)
    : CCodedException(errorCode, text, TextOfCode(errorCode))
{
}
