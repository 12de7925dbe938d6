/*
 * Converts between the system's code pages and Unicode by way of UTF-16, the form in which the
 * Windows calls take and give wide text. Decoding goes from bytes to UTF-16 units to whole
 * characters; encoding takes one character the other way, into the ANSI code page. One object
 * without state, built at the first request, serves every caller.
 */
#include "protocols/CodePages.h"

#include <climits>
#include <windows.h>

namespace
{
bool IsHighSurrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(wchar_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// Joins surrogate pairs: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A half without
// its partner becomes kReplacementCharacter, so no surrogate reaches the text.
void AppendUtf16(const wchar_t* units, int count, std::u32string& text)
{
    for (int i = 0; i < count; ++i)
    {
        const wchar_t unit = units[i];
        if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1]))
        {
            text.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                           (static_cast<char32_t>(units[i + 1]) - 0xDC00));
            ++i;
        }
        else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
            text.push_back(kReplacementCharacter);
        else
            text.push_back(unit);
    }
}

// The reverse of the pairing in AppendUtf16. It needs c to be at most U+10FFFF and room for two
// units.
int ToUtf16(char32_t c, wchar_t* units)
{
    if (c < 0x10000)
    {
        units[0] = static_cast<wchar_t>(c);
        return 1;
    }
    units[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    return 2;
}

class CWindowsCodePages : public CCodePages
{
  public:
    bool Decode(unsigned codePage, const char* bytes, std::size_t length, std::u32string& text) const override
    {
        // The Windows call counts in int, so a greater length is refused before the cast.
        if (!IsValidCodePage(codePage) || length > INT_MAX)
            return false;
        if (length == 0)
            return true;
        const int count = static_cast<int>(length);
        // The first call only measures; the second fills a buffer of exactly that size. Text is
        // appended after both succeed, so a failure leaves it as it was.
        const int wideCount = MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0);
        if (wideCount <= 0)
            return false;
        std::wstring wide(static_cast<std::size_t>(wideCount), L'\0');
        if (MultiByteToWideChar(codePage, 0, bytes, count, &wide[0], wideCount) != wideCount)
            return false;
        AppendUtf16(wide.data(), wideCount, text);
        return true;
    }

    // Without WC_NO_BEST_FIT_CHARS the conversion writes a look-alike for a
    // missing character ("c" for "č"), which would pass for the real text.
    // Windows before 2000 knows no such flag, and an ANSI code page of UTF-8
    // takes no default character: both then convert without them.
    int EncodeAnsi(char32_t c, char* out) const override
    {
        wchar_t units[2];
        // A value beyond Unicode would not fit a surrogate pair, so it is replaced first.
        const int unitCount = ToUtf16(c > 0x10FFFF ? kReplacementCharacter : c, units);
        BOOL usedDefault = FALSE;
        int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, unitCount, out,
                                         kMaxAnsiCharBytes, nullptr, &usedDefault);
        if (length <= 0)
            length =
                WideCharToMultiByte(CP_ACP, 0, units, unitCount, out, kMaxAnsiCharBytes, nullptr, nullptr);
        if (length <= 0 || usedDefault)
        {
            out[0] = '?';
            return 1;
        }
        return length;
    }

    int AnsiCharLength(unsigned char lead) const override { return IsDBCSLeadByte(lead) ? 2 : 1; }
};
} // namespace

const CCodePages& PlatformCodePages()
{
    static const CWindowsCodePages codePages;
    return codePages;
}
