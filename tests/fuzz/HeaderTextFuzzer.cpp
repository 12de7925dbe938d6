// Decodes made-up header values. The first byte of the input is the size of
// the output buffer, the rest the value. The buffer is allocated at exactly
// its size, so that the sanitizers catch a write past it. A broken contract
// aborts: an output without its terminator, a control character other than a
// tab, or a value of plain ASCII without encoded words that does not come out
// as it went in.
#include "protocols/HeaderText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsControl(unsigned char c)
{
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

// What a value of plain ASCII without encoded words shows: itself, its
// control characters blanks, cut to size - 1 bytes.
bool ShowsAsItself(const char* value, const char* out, std::size_t size)
{
    std::string expected(value, std::min(std::strlen(value), size - 1));
    for (char& c : expected)
    {
        if (IsControl(static_cast<unsigned char>(c)))
            c = ' ';
    }
    return expected == out;
}

bool IsPlainAscii(const char* value)
{
    for (const char* c = value; *c != '\0'; ++c)
    {
        if (static_cast<unsigned char>(*c) >= 0x80)
            return false;
    }
    return std::strstr(value, "=?") == nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t outSize = data[0];
    std::vector<char> value(data + 1, data + size);
    value.push_back('\0');
    std::vector<char> out(outSize);
    DecodeHeaderText(value.data(), out.data(), static_cast<unsigned>(outSize));
    if (outSize == 0)
        return 0;
    Check(std::memchr(out.data(), '\0', out.size()) != nullptr);
    for (const char* c = out.data(); *c != '\0'; ++c)
        Check(!IsControl(static_cast<unsigned char>(*c)));
    if (IsPlainAscii(value.data()))
        Check(ShowsAsItself(value.data(), out.data(), outSize));
    return 0;
}
