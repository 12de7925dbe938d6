/*
 * Masks, blanks, trims and then cuts a reply; masking comes first because a password cut short or
 * with characters blanked would no longer match.
 */
#include "protocols/ServerReply.h"

#include <cstring>

std::string QuotedServerReply(const char* reply, const char* password)
{
    std::string quoted(reply);
    const std::size_t passwordLength = password != nullptr ? std::strlen(password) : 0;
    if (passwordLength > 0)
    {
        // The search resumes behind the four asterisks, since a password such as "*" would
        // otherwise match its own mask without end.
        for (std::size_t at = quoted.find(password); at != std::string::npos;
             at = quoted.find(password, at + 4))
            quoted.replace(at, passwordLength, "****");
    }
    for (char& character : quoted)
    {
        const unsigned char code = static_cast<unsigned char>(character);
        if (code < 0x20 || code == 0x7f)
            character = ' ';
    }
    while (!quoted.empty() && quoted.back() == ' ')
        quoted.pop_back();
    if (quoted.size() > kQuotedReplyLength)
        quoted.resize(kQuotedReplyLength);
    return quoted;
}
