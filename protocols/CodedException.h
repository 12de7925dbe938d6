// What every exception of the protocol layer carries: a code, and a text for
// the activity log.
#ifndef QUORBINET_PROTOCOLS_CODEDEXCEPTION_H
#define QUORBINET_PROTOCOLS_CODEDEXCEPTION_H

#include <cstdint>

class CCodedException
{
  public:
    std::int32_t code;
    char message[512];

  protected:
    // A null or empty text is replaced by textOfCode, the kind's own text for
    // the code; a longer one is cut to the array.
    CCodedException(std::int32_t errorCode, const char* text, const char* textOfCode);
};

#endif
