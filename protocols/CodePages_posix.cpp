// The stand-in for the platform's code pages in the native build: Windows-1252
// is the one code page it reads, and the ANSI code page it writes, as on a
// Western Windows system.
#include "protocols/CodePages.h"

namespace
{
// Bytes 0x80 to 0x9F of Windows-1252; the five it leaves undefined stand for
// the control characters of the same number, as in the Windows conversions.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t Windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

class CWindows1252CodePages : public CCodePages
{
  public:
    bool Decode(unsigned codePage, const char* bytes, std::size_t length, std::u32string& text) const override
    {
        if (codePage != kWindows1252CodePage)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(Windows1252Character(static_cast<unsigned char>(bytes[i])));
        return true;
    }

    int EncodeAnsi(char32_t c, char* out) const override
    {
        out[0] = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            out[0] = static_cast<char>(c);
        for (unsigned i = 0; i < 32; ++i)
        {
            if (kWindows1252High[i] == c)
                out[0] = static_cast<char>(0x80 + i);
        }
        return 1;
    }

    int AnsiCharLength(unsigned char) const override { return 1; }
};
} // namespace

const CCodePages& PlatformCodePages()
{
    static const CWindows1252CodePages codePages;
    return codePages;
}
