/*
 * Turns a raw header value into display text in the ANSI code page. The value is first split into
 * plain text, encoded words and the blanks between words; the bytes of the words are then decoded
 * to Unicode, and last all parts are written in order to the bounded output. All words are decoded
 * before anything is written, because a blank between two words is dropped only if both sides
 * could be read. Parts point into the value, which must therefore outlive them.
 */
#include "protocols/HeaderText.h"

#include "base/Report.h"
#include "base/TextHelpers.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// True for an empty range as well, so words that touch count as adjacent.
bool AllBlank(const char* start, const char* end)
{
    for (const char* c = start; c < end; ++c)
    {
        if (!IsBlank(*c))
            return false;
    }
    return true;
}

// Printable ASCII but the blank and "?": what a charset name and the encoded
// text of an encoded word consist of.
bool IsWordCharacter(char c)
{
    return c > ' ' && c < 0x7F && c != '?';
}

bool IsContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Reads the UTF-8 sequence at bytes[0], of at most length bytes, into c and
// returns how many bytes it takes. A sequence that is overlong, a surrogate,
// beyond U+10FFFF or cut short is invalid: it gives kReplacementCharacter for
// its longest valid beginning, and false.
bool ReadUtf8(const unsigned char* bytes, std::size_t length, std::size_t* used, char32_t* c)
{
    const unsigned char lead = bytes[0];
    *used = 1;
    *c = lead;
    if (lead < 0x80)
        return true;
    // count is the number of continuation bytes that the lead asks for; low and high bound the
    // first of them.
    std::size_t count = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        count = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        count = 2;
        // E0 followed by less than A0 would be an overlong form.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // ED followed by more than 9F would encode a surrogate.
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        count = 3;
        // F0 followed by less than 90 would be overlong.
        low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 followed by more than 8F would pass U+10FFFF.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    *c = kReplacementCharacter;
    // A stray continuation byte, or a lead that no valid sequence has, is used up alone.
    if (count == 0)
        return false;
    // Keeps the payload bits of the lead: five, four or three for a count of 1, 2 or 3. E2 82 AC
    // starts with 2, grows to 0x82 and ends as U+20AC.
    char32_t value = lead & (0x3F >> count);
    for (std::size_t i = 1; i <= count; ++i)
    {
        // A byte past the end counts as 0, which is no continuation byte, so a sequence cut short
        // fails without reading beyond the data.
        const unsigned char byte = i < length ? bytes[i] : 0;
        const bool inRange = i == 1 ? byte >= low && byte <= high : IsContinuationByte(byte);
        if (!inRange)
            return false;
        value = (value << 6) | (byte & 0x3F);
        *used = i + 1;
    }
    *c = value;
    return true;
}

void AppendUtf8(const char* bytes, std::size_t length, std::u32string& text)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length;)
    {
        std::size_t used = 0;
        char32_t c = 0;
        // The result can be ignored: c already holds the replacement for a bad sequence, and used
        // is at least 1, so the loop advances.
        ReadUtf8(data + i, length - i, &used, &c);
        text.push_back(c);
        i += used;
    }
}

// Pure ASCII passes too; one invalid sequence anywhere makes the whole value count as not UTF-8.
bool IsUtf8(const char* text)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length;)
    {
        std::size_t used = 0;
        char32_t c = 0;
        if (!ReadUtf8(data + i, length - i, &used, &c))
            return false;
        i += used;
    }
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int upper = std::toupper(static_cast<unsigned char>(c));
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

// The Q encoding: "_" for a blank, "=" and two hex digits for any byte.
bool DecodeQ(const char* text, std::size_t length, std::string& bytes)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] == '_')
            bytes.push_back(' ');
        else if (text[i] != '=')
            bytes.push_back(text[i]);
        else
        {
            // Both hex digits must lie within the encoded text: "=41" passes, "=4" does not.
            if (i + 2 >= length)
                return false;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            bytes.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
    }
    return true;
}

int Base64Value(char c)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // strchr would find the terminator of kDigits for a null character and yield 64.
    const char* found = c != '\0' ? std::strchr(kDigits, c) : nullptr;
    return found != nullptr ? static_cast<int>(found - kDigits) : -1;
}

// The B encoding, base64. Mailers that leave out the padding are understood;
// a digit after the padding, or a group of one digit, is malformed.
bool DecodeB(const char* text, std::size_t length, std::string& bytes)
{
    std::size_t digits = length;
    while (digits > 0 && text[digits - 1] == '=')
        --digits;
    const std::size_t padding = length - digits;
    // A last group of one digit holds 6 bits, less than a byte. Padding, where present, must
    // complete the group of four: "QQ==" and "QQ" pass, "QQ=" fails.
    if (digits % 4 == 1 || padding > 2 || (padding > 0 && length % 4 != 0))
        return false;
    unsigned bits = 0;
    int bitCount = 0;
    for (std::size_t i = 0; i < digits; ++i)
    {
        const int value = Base64Value(text[i]);
        if (value < 0)
            return false;
        // For "QUI=" the digits are 16, 20 and 8. After two of them bits is 1044 (12 bits), giving
        // 65 and leaving 4; the third makes 264 (10 bits), giving 66.
        bits = (bits << 6) | static_cast<unsigned>(value);
        bitCount += 6;
        if (bitCount >= 8)
        {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
            // Dropping the bits already written keeps the value small; those left after the last
            // digit are ignored.
            bits &= (1u << bitCount) - 1;
        }
    }
    return true;
}

// The bytes are still in the word's own charset; end is the position just after the closing "?=".
struct CEncodedWord
{
    unsigned codePage = 0;
    std::string bytes;
    const char* end = nullptr;
};

// "=?charset?encoding?encoded-text?=" at text, with a charset that has a code
// page (an RFC 2231 language after "*" left aside) and an encoded text that
// decodes.
bool ReadEncodedWord(const char* text, CEncodedWord* word)
{
    // Each test here and below reads a further character only after the one before it proved not
    // to be the terminator.
    if (text[0] != '=' || text[1] != '?')
        return false;
    const char* charset = text + 2;
    const char* cursor = charset;
    while (IsWordCharacter(*cursor))
        ++cursor;
    const char* language =
        static_cast<const char*>(std::memchr(charset, '*', static_cast<std::size_t>(cursor - charset)));
    const char* charsetEnd = language != nullptr ? language : cursor;
    if (cursor[0] != '?' || cursor[1] == '\0' || cursor[2] != '?')
        return false;
    const char encoding = static_cast<char>(std::toupper(static_cast<unsigned char>(cursor[1])));
    const char* encoded = cursor + 3;
    cursor = encoded;
    while (IsWordCharacter(*cursor))
        ++cursor;
    if (cursor[0] != '?' || cursor[1] != '=')
        return false;
    word->codePage = CodePageOfCharset(charset, static_cast<std::size_t>(charsetEnd - charset));
    if (word->codePage == 0)
        return false;
    const std::size_t length = static_cast<std::size_t>(cursor - encoded);
    // A failure can leave part of the bytes in word, so the caller must discard it.
    const bool decoded = encoding == 'Q'   ? DecodeQ(encoded, length, word->bytes)
                         : encoding == 'B' ? DecodeB(encoded, length, word->bytes)
                                           : false;
    word->end = cursor + 2;
    return decoded;
}

enum class PartKind
{
    Text,
    // Blanks between two encoded words, dropped when both are decoded.
    BlankBetweenWords,
    // Adjacent encoded words in one charset.
    Words,
};

struct CPart
{
    CPart(PartKind partKind, const char* partStart, const char* partEnd)
        : kind(partKind), start(partStart), end(partEnd)
    {
    }

    PartKind kind;
    const char* start;
    const char* end;
    unsigned codePage = 0;
    std::string bytes;
    // Words whose code page the platform could read.
    bool decoded = false;
    std::u32string characters;
};

// Tries for an encoded word at each position. What does not form one, malformed words included,
// stays between textStart and cursor as plain text.
std::vector<CPart> SplitIntoParts(const char* value)
{
    std::vector<CPart> parts;
    const char* textStart = value;
    const char* cursor = value;
    while (*cursor != '\0')
    {
        CEncodedWord word;
        if (!ReadEncodedWord(cursor, &word))
        {
            ++cursor;
            continue;
        }
        const bool followsWords =
            !parts.empty() && parts.back().kind == PartKind::Words && AllBlank(textStart, cursor);
        // Bytes are joined before decoding, since a mailer may split a multibyte character between
        // two words.
        if (followsWords && parts.back().codePage == word.codePage)
            parts.back().bytes += word.bytes;
        else
        {
            if (textStart < cursor)
                parts.emplace_back(followsWords ? PartKind::BlankBetweenWords : PartKind::Text, textStart,
                                   cursor);
            parts.emplace_back(PartKind::Words, cursor, word.end);
            parts.back().codePage = word.codePage;
            parts.back().bytes = std::move(word.bytes);
        }
        // A joined part spans all its words and the blanks between them, so that it can be shown
        // as it was written if its code page cannot be read.
        parts.back().end = word.end;
        cursor = textStart = word.end;
    }
    if (textStart < cursor)
        parts.emplace_back(PartKind::Text, textStart, cursor);
    return parts;
}

void DecodeWords(CPart& words, const CCodePages& codePages)
{
    if (words.codePage == kUtf8CodePage)
    {
        AppendUtf8(words.bytes.data(), words.bytes.size(), words.characters);
        words.decoded = true;
    }
    else
        words.decoded =
            codePages.Decode(words.codePage, words.bytes.data(), words.bytes.size(), words.characters);
}

// Line breaks count, the tab does not; PutCharacter writes a blank for each control.
bool IsControl(char32_t c)
{
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

// Fills a buffer of size bytes with whole characters of the ANSI code page,
// always terminated, until one does not fit.
class CAnsiWriter
{
  public:
    // One byte is set aside for the terminator. With size 0 the writer is full from the start and
    // never touches the buffer.
    CAnsiWriter(char* buffer, unsigned size, const CCodePages& pages)
        : out(buffer), capacity(size > 0 ? size - 1 : 0), full(size == 0), codePages(pages)
    {
        if (size > 0)
            out[0] = '\0';
    }

    bool IsFull() const { return full; }

    void PutCharacter(char32_t c)
    {
        if (IsControl(c))
            c = ' ';
        // Every ANSI code page agrees with ASCII.
        if (c < 0x80)
        {
            const char byte = static_cast<char>(c);
            Put(&byte, 1);
            return;
        }
        char bytes[kMaxAnsiCharBytes];
        const int length = codePages.EncodeAnsi(c, bytes);
        if (ReportIf(length < 1 || length > kMaxAnsiCharBytes))
            Put("?", 1);
        else
            Put(bytes, static_cast<std::size_t>(length));
    }

    // Bytes taken to be in the ANSI code page already.
    void PutAnsi(const char* start, const char* end)
    {
        for (const char* c = start; c < end && !full;)
        {
            const unsigned char lead = static_cast<unsigned char>(*c);
            // ASCII takes the way through PutCharacter so that control characters become blanks
            // here too.
            if (lead < 0x80)
            {
                PutCharacter(lead);
                ++c;
                continue;
            }
            const int length = codePages.AnsiCharLength(lead);
            if (ReportIf(length < 1 || length > kMaxAnsiCharBytes))
                return;
            // A lead byte whose trail byte is missing.
            if (length > end - c)
            {
                Put("?", 1);
                return;
            }
            Put(c, static_cast<std::size_t>(length));
            c += length;
        }
    }

  private:
    void Put(const char* bytes, std::size_t length)
    {
        if (full)
            return;
        // used never exceeds capacity, so the subtraction cannot wrap. Once a character does not
        // fit, shorter ones after it are refused as well, which keeps the output an unbroken
        // beginning of the text.
        if (length > capacity - used)
        {
            full = true;
            return;
        }
        std::memcpy(out + used, bytes, length);
        used += length;
        out[used] = '\0';
    }

    char* out;
    std::size_t capacity;
    std::size_t used = 0;
    bool full;
    const CCodePages& codePages;
};

// Also writes words that could not be decoded, in their raw form.
void WriteText(const CPart& text, bool isUtf8, CAnsiWriter& writer)
{
    if (!isUtf8)
    {
        writer.PutAnsi(text.start, text.end);
        return;
    }
    std::u32string characters;
    AppendUtf8(text.start, static_cast<std::size_t>(text.end - text.start), characters);
    for (char32_t c : characters)
        writer.PutCharacter(c);
}

void WriteParts(const std::vector<CPart>& parts, bool textIsUtf8, CAnsiWriter& writer)
{
    for (std::size_t i = 0; i < parts.size() && !writer.IsFull(); ++i)
    {
        const CPart& part = parts[i];
        // Blanks between words always have a neighbour on each side, as SplitIntoParts adds them
        // only after one Words part and right before another; the indexes i - 1 and i + 1 stay in
        // range.
        if (part.decoded)
        {
            for (char32_t c : part.characters)
                writer.PutCharacter(c);
        }
        else if (part.kind != PartKind::BlankBetweenWords || !parts[i - 1].decoded || !parts[i + 1].decoded)
            WriteText(part, textIsUtf8, writer);
    }
}
} // namespace

void DecodeHeaderText(const char* value, char* out, unsigned size, const CCodePages& codePages)
{
    try
    {
        std::vector<CPart> parts = SplitIntoParts(value);
        for (CPart& part : parts)
        {
            if (part.kind == PartKind::Words)
                DecodeWords(part, codePages);
        }
        CAnsiWriter writer(out, size, codePages);
        // The raw text is judged once over the whole value, so every plain part is read in the
        // same way.
        WriteParts(parts, IsUtf8(value), writer);
    }
    catch (const std::bad_alloc&)
    {
        // Without memory for decoding, the raw value is shown, replacing whatever was written so
        // far.
        CopyText(out, value, size);
    }
}
