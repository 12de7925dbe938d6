// Converts made-up "Date:" header values. The input and the output buffer are
// allocated at exactly their size, so that the sanitizers catch a read or
// write past them; an output that is not a time stamp aborts.
#include "protocols/HeaderDate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// "%Y/%m/%d %H:%M:%S" with a four-digit year.
bool IsTimeStamp(const char* text)
{
    const char pattern[] = "dddd/dd/dd dd:dd:dd";
    if (std::strlen(text) != sizeof pattern - 1)
        return false;
    for (std::size_t i = 0; i < sizeof pattern - 1; ++i)
    {
        const bool isDigit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !isDigit : text[i] != pattern[i])
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> in(data, data + size);
    in.push_back('\0');
    std::vector<char> out(kTimeStampSize);
    ConvertHeaderDate(out.data(), in.data());
    if (std::memchr(out.data(), '\0', out.size()) == nullptr || !IsTimeStamp(out.data()))
        std::abort();
    return 0;
}
