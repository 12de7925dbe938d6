/*
 * Fills in the error code and the bounded message text that the protocol exceptions share.
 */
#include "protocols/CodedException.h"

#include "base/TextHelpers.h"

CCodedException::CCodedException(std::int32_t errorCode, const char* text, const char* textOfCode)
    : code(errorCode)
{
    const bool hasText = text != nullptr && text[0] != '\0';
    CopyText(message, hasText ? text : textOfCode, sizeof message);
}
