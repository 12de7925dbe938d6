/*
 * Searches, copies and parses zero-terminated text with plain C calls, allocating nothing.
 */
#include "base/TextHelpers.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <strings.h>

int FindNoCase(const char* text, const char* word)
{
    const std::size_t n = std::strlen(word);
    for (int i = 0; text[i] != '\0'; ++i)
    {
        if (strncasecmp(text + i, word, n) == 0)
            return i;
    }
    return -1;
}

void CopyText(char* target, const char* source, unsigned size)
{
    // Without this test, size - 1 would wrap round and no longer bound the copy.
    if (size == 0)
        return;
    std::size_t n = std::strlen(source);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(target, source, n);
    target[n] = '\0';
}

bool ReadNumber(const char*& text, int& value)
{
    const char* at = text;
    // The cast spares isspace negative values, which are undefined there.
    while (std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    if (!std::isdigit(static_cast<unsigned char>(*at)))
        return false;
    long long number = 0;
    // Digits stop adding up once number passes INT_MAX, so it cannot overflow, yet all are
    // consumed: 99999999999 stops at 9999999999 and is clamped to 2147483647.
    for (; std::isdigit(static_cast<unsigned char>(*at)); ++at)
        if (number <= INT_MAX)
            number = number * 10 + (*at - '0');
    if (negative)
        number = -number;
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    text = at;
    return true;
}
