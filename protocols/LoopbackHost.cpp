/*
 * Compares the host text with fixed names, then parses it as a dotted IPv4 address; no name is
 * resolved.
 */
#include "protocols/LoopbackHost.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace
{

// Four decimal numbers of at most three digits, 0 to 255, separated by dots.
bool IsLoopbackAddress(const char* host)
{
    for (int part = 0; part < 4; ++part)
    {
        if (part > 0 && *host++ != '.')
            return false;
        int value = 0;
        int digits = 0;
        // The cap of three digits keeps value from overflowing; in 127.0.0.0001 the fourth digit
        // stays unread and fails the end test.
        for (; std::isdigit(static_cast<unsigned char>(*host)) && digits < 3; ++host, ++digits)
            value = value * 10 + (*host - '0');
        if (digits == 0 || value > 255 || (part == 0 && value != 127))
            return false;
    }
    return *host == '\0';
}

} // namespace

bool IsLoopbackHost(const char* host)
{
    return strcasecmp(host, "localhost") == 0 || strcasecmp(host, "localhost.") == 0 ||
           std::strcmp(host, "::1") == 0 || IsLoopbackAddress(host);
}
