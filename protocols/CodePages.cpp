#include "protocols/CodePages.h"

#include <cctype>
#include <cstring>

namespace
{
// Charset names are compared by their letters and digits alone, in small
// letters: "ISO_8859-1", "iso-8859-1" and "ISO8859-1" are one name.
constexpr std::size_t kMaxKeyLength = 31;
using CCharsetKey = char[kMaxKeyLength + 1];

struct CCharsetName
{
    const char* key;
    unsigned codePage;
};

// The names that do not spell their code page number; those that do are
// read by NumberedCodePage.
const CCharsetName kCharsetNames[] = {
    {"utf8", kUtf8CodePage},
    {"utf7", 65000},
    {"usascii", kWindows1252CodePage},
    {"ascii", kWindows1252CodePage},
    {"ansix341968", kWindows1252CodePage},
    {"iso646us", kWindows1252CodePage},
    {"iso88591", kWindows1252CodePage},
    {"iso885911987", kWindows1252CodePage},
    {"latin1", kWindows1252CodePage},
    {"iso88592", 28592},
    {"latin2", 28592},
    {"iso88593", 28593},
    {"iso88594", 28594},
    {"iso88595", 28595},
    {"iso88596", 28596},
    {"iso88597", 28597},
    {"iso88598", 28598},
    {"iso88598i", 38598},
    {"iso88599", 28599},
    {"latin5", 28599},
    {"iso885910", 28600},
    // Windows has no ISO-8859-11; its Thai code page holds all of it.
    {"iso885911", 874},
    {"tis620", 874},
    {"iso885913", 28603},
    {"iso885914", 28604},
    {"iso885915", 28605},
    {"latin9", 28605},
    {"iso885916", 28606},
    {"koi8r", 20866},
    {"koi8u", 21866},
    {"koi8ru", 21866},
    {"shiftjis", 932},
    {"sjis", 932},
    {"xsjis", 932},
    {"windows31j", 932},
    {"eucjp", 20932},
    {"iso2022jp", 50220},
    {"gb2312", 936},
    {"gbk", 936},
    {"xgbk", 936},
    {"euccn", 936},
    {"gb18030", 54936},
    {"big5", 950},
    // Code page 949 holds all of EUC-KR.
    {"euckr", 949},
    {"ksc56011987", 949},
    {"ksc5601", 949},
    {"macintosh", 10000},
};

const char* const kNumberedPrefixes[] = {"windows", "xcp", "cp", "ibm"};

// False when the name is longer than any charset name.
bool MakeKey(const char* name, std::size_t length, CCharsetKey& key)
{
    std::size_t keyLength = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c))
            continue;
        if (keyLength == kMaxKeyLength)
            return false;
        key[keyLength++] = static_cast<char>(std::tolower(c));
    }
    key[keyLength] = '\0';
    return true;
}

// Numbers that stand for no code page of their own in the Windows
// conversions but for the ANSI, OEM, Macintosh, thread and symbol ones.
bool IsPseudoCodePage(unsigned number)
{
    return number <= 3 || number == 42;
}

// A prefix of kNumberedPrefixes followed by one to five digits.
unsigned NumberedCodePage(const char* key)
{
    for (const char* prefix : kNumberedPrefixes)
    {
        const std::size_t prefixLength = std::strlen(prefix);
        if (std::strncmp(key, prefix, prefixLength) != 0)
            continue;
        const char* digits = key + prefixLength;
        const std::size_t count = std::strlen(digits);
        if (count == 0 || count > 5 || std::strspn(digits, "0123456789") != count)
            return 0;
        unsigned number = 0;
        for (const char* digit = digits; *digit != '\0'; ++digit)
            number = number * 10 + static_cast<unsigned>(*digit - '0');
        return number > 65535 || IsPseudoCodePage(number) ? 0 : number;
    }
    return 0;
}
} // namespace

unsigned CodePageOfCharset(const char* name, std::size_t length)
{
    CCharsetKey key;
    if (!MakeKey(name, length, key))
        return 0;
    for (const CCharsetName& known : kCharsetNames)
    {
        if (std::strcmp(key, known.key) == 0)
            return known.codePage;
    }
    return NumberedCodePage(key);
}
