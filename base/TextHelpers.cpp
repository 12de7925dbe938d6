#include "base/TextHelpers.h"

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
    if (size == 0)
        return;
    std::size_t n = std::strlen(source);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(target, source, n);
    target[n] = '\0';
}
