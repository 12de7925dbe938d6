// The character sets that header texts arrive in, and the user's ANSI code
// page, in which the program keeps every text. The portable code names a
// charset by its code page number; what a code page holds is the platform's
// (CodePages_win.cpp). The native build has a stand-in that knows Windows-1252
// alone and takes it for the ANSI code page (CodePages_posix.cpp).
#ifndef QUORBINET_PROTOCOLS_CODEPAGES_H
#define QUORBINET_PROTOCOLS_CODEPAGES_H

#include <cstddef>
#include <string>

constexpr unsigned kUtf8CodePage = 65001;
constexpr unsigned kWindows1252CodePage = 1252;

// The most bytes one character takes in an ANSI code page: two in the
// double-byte ones; four leaves room for a system whose ANSI code page is
// UTF-8.
constexpr int kMaxAnsiCharBytes = 4;

// The character that stands for a byte sequence a code page does not define.
constexpr char32_t kReplacementCharacter = 0xFFFD;

class CCodePages
{
  public:
    virtual ~CCodePages() = default;

    // Appends the characters of bytes read in codePage to text; a sequence
    // that the code page does not define becomes kReplacementCharacter. False,
    // appending nothing, when the platform has no such code page. UTF-8 is
    // never asked for: the header decoder reads it itself.
    virtual bool Decode(unsigned codePage, const char* bytes, std::size_t length,
                        std::u32string& text) const = 0;
    // Writes c in the ANSI code page into out, which holds kMaxAnsiCharBytes,
    // and returns the number of bytes written: one "?" for a character that
    // the code page lacks.
    virtual int EncodeAnsi(char32_t c, char* out) const = 0;
    // How many bytes the ANSI character that begins with lead takes.
    virtual int AnsiCharLength(unsigned char lead) const = 0;
};

// The platform's code pages, alive for the whole run.
const CCodePages& PlatformCodePages();

// The code page of a MIME charset name (RFC 2047, RFC 2978), letters in any
// case; 0 for a name it does not know. Besides the names of the table,
// "windows-N", "cp-N", "ibm-N" and "x-cp-N" name code page N. ISO-8859-1 and
// US-ASCII are read as Windows-1252, which agrees with both on every printable
// character they have and which many mailers send under their names.
unsigned CodePageOfCharset(const char* name, std::size_t length);

#endif
