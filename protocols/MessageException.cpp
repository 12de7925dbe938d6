/*
 * Pairs an error code with a fallback text naming the protocol and whether its login or something
 * else failed, and hands both to the base exception.
 */
#include "protocols/MessageException.h"

namespace
{
const char* TextOfCode(std::int32_t code)
{
    switch (code)
    {
    case Pop3LoginError:
        return "POP3 Login Error";
    case GeneralPop3Error:
        return "General POP3 Error";
    case Imap4LoginError:
        return "IMap4 Login Error";
    case GeneralImap4Error:
        return "General IMap4 Error";
    case MapiLoginError:
        return "Mapi Login Error";
    case GeneralMapiError:
        return "General Mapi Error";
    // Reached by a code outside MessageErrorCode, so the base still gets a text.
    default:
        return "Unknown Error";
    }
}
} // namespace

CMessageException::CMessageException(std::int32_t errorCode, const char* text)
    : CCodedException(errorCode, text, TextOfCode(errorCode))
{
}
