// The exception of the mailbox readers' logins, thrown by value and caught by
// reference; its text goes to the activity log.
#ifndef QUORBINET_PROTOCOLS_MESSAGEEXCEPTION_H
#define QUORBINET_PROTOCOLS_MESSAGEEXCEPTION_H

#include "protocols/CodedException.h"

#include <cstdint>

enum MessageErrorCode
{
    Pop3LoginError = 1,
    GeneralPop3Error = 2,
    Imap4LoginError = 3,
    GeneralImap4Error = 4,
    MapiLoginError = 5,
    GeneralMapiError = 6,
};

class CMessageException : public CCodedException
{
  public:
    // A null or empty message is replaced by the text of the code; a longer one
    // is cut to the array.
    CMessageException(std::int32_t errorCode, const char* text);
};

#endif
