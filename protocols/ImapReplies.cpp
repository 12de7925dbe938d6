/*
 * Takes single response lines apart and builds the tags, UID sets and login lines that are sent.
 * The parsers share a few helpers: StartsWithWord checks where a word ends, ReadNumber bounds the
 * value, and FindItem locates a data item for the number, flag and value lookups. A number or
 * validity output is written only on success. Only CLiteralLines keeps state between calls; it
 * takes the bytes through Add and needs Finish after the last of them.
 */
#include "protocols/ImapReplies.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether text starts with word (any letter case) followed by a blank, the
// end, or one of the characters of ends.
bool StartsWithWord(const char* text, const char* word, const char* ends = "")
{
    const std::size_t length = std::strlen(word);
    if (strncasecmp(text, word, length) != 0)
        return false;
    // A match over length characters proves that text reaches this far; at worst this is its
    // terminator.
    const char next = text[length];
    return next == '\0' || next == ' ' || (next != '\0' && std::strchr(ends, next) != nullptr);
}

// Reads the decimal digits at text into number; false when there are none or
// they pass the largest number. The end of the digits goes to *end.
bool ReadNumber(const char* text, ImapNumber* number, const char** end = nullptr)
{
    if (!IsDigit(*text))
        return false;
    ImapNumber value = 0;
    const char* digit = text;
    for (; IsDigit(*digit); ++digit)
    {
        // The limit is tested after each digit, so value cannot overflow 64 bits however many
        // digits come: 4294967296 is refused at its tenth.
        value = value * 10 + (*digit - '0');
        if (value > kLargestImapNumber)
            return false;
    }
    *number = value;
    if (end != nullptr)
        *end = digit;
    return true;
}

// Where the data item's name starts in a line of a FETCH response (its first
// line, or the rest of it after a literal): at a word's start and before a
// blank, any letter case; null when it is missing.
const char* FindItem(const char* line, const char* item)
{
    const std::size_t length = std::strlen(item);
    for (const char* at = line; *at != '\0'; ++at)
    {
        // The test for the line's start comes first, so at[-1] is not read before the line. "UID"
        // is found in "(UID 17" but not in "XUID 17".
        const bool wordStart = at == line || at[-1] == '(' || at[-1] == ' ';
        if (wordStart && strncasecmp(at, item, length) == 0 && at[length] == ' ')
            return at;
    }
    return nullptr;
}

// The text of the quoted string at text (which starts with its quote) into
// out; false when it does not end on the line or holds a bad escape.
bool ReadQuoted(const char* text, std::string* out)
{
    out->clear();
    for (const char* at = text + 1; *at != '\0'; ++at)
    {
        // An escaped quote is consumed together with its backslash below, so this one closes the
        // string.
        if (*at == '"')
            return true;
        if (*at == '\\')
        {
            ++at;
            // A backslash at the very end fails here too, before the loop could step past the
            // terminator.
            if (*at != '\\' && *at != '"')
                return false;
        }
        out->push_back(*at);
    }
    return false;
}

bool QuotedStringCarries(const char* text)
{
    // Read as unsigned, because where char is signed no byte would compare as 0x80 or more.
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != '\0'; ++at)
    {
        if (*at >= 0x80)
            return false;
    }
    return true;
}

// Puts a backslash before each quote and backslash, the two that ReadQuoted undoes: a"b becomes
// "a\"b".
std::string Quoted(const char* text)
{
    std::string quoted = "\"";
    for (const char* at = text; *at != '\0'; ++at)
    {
        if (*at == '"' || *at == '\\')
            quoted.push_back('\\');
        quoted.push_back(*at);
    }
    quoted.push_back('"');
    return quoted;
}
} // namespace

void FormatTag(char letter, int number, char* tag)
{
    std::snprintf(tag, kTagSize, "%c%04d", letter, number);
}

int FollowingTagNumber(int number)
{
    return number >= 999 ? 1 : number + 1;
}

ImapStatus StatusOfText(const char* text)
{
    if (StartsWithWord(text, "OK"))
        return ImapStatus::Ok;
    if (StartsWithWord(text, "NO"))
        return ImapStatus::No;
    if (StartsWithWord(text, "BAD"))
        return ImapStatus::Bad;
    return ImapStatus::Malformed;
}

const char* TaggedText(const char* line, const char* tag)
{
    const std::size_t length = std::strlen(tag);
    // The blank after the tag is required, so "A00012 OK" does not complete A0001.
    if (strncasecmp(line, tag, length) != 0 || line[length] != ' ')
        return nullptr;
    return line + length + 1;
}

bool IsReadyGreeting(const char* line)
{
    // The untagged test comes first and proves that line + 2 lies within the line.
    return IsUntagged(line) && StatusOfText(line + 2) == ImapStatus::Ok;
}

bool IsUntagged(const char* line)
{
    return line[0] == '*' && line[1] == ' ';
}

bool IsContinuationRequest(const char* line)
{
    // A bare "+" without text counts as a request as well.
    return line[0] == '+' && (line[1] == ' ' || line[1] == '\0');
}

bool ParseNumberedResponse(const char* line, const char* word, ImapNumber* number)
{
    const char* end = nullptr;
    ImapNumber value = 0;
    // The order matters: end is set only once ReadNumber succeeds. In "* 5 FETCH (UID 17)" it
    // stops at the blank after 5, and word is compared from "FETCH" on.
    if (!IsUntagged(line) || !ReadNumber(line + 2, &value, &end) || *end != ' ' ||
        !StartsWithWord(end + 1, word, "("))
        return false;
    *number = value;
    return true;
}

bool ParseFetchedNumber(const char* line, const char* item, ImapNumber* number)
{
    const char* at = FindItem(line, item);
    // FindItem has checked the blank after the name, so the number is read just past it.
    return at != nullptr && ReadNumber(at + std::strlen(item) + 1, number);
}

bool ParseUidValidity(const char* line, std::string* validity)
{
    const char kCode[] = "[UIDVALIDITY ";
    if (strncasecmp(line, "* OK ", 5) != 0 || strncasecmp(line + 5, kCode, sizeof kCode - 1) != 0)
        return false;
    const char* digits = line + 5 + sizeof kCode - 1;
    const char* end = nullptr;
    ImapNumber value = 0;
    if (!ReadNumber(digits, &value, &end) || *end != ']')
        return false;
    // The digits are kept as the server sent them; value only serves to check their range.
    validity->assign(digits, end);
    return true;
}

std::string UidSet(const std::vector<ImapNumber>& uids)
{
    std::string set;
    for (std::size_t first = 0; first < uids.size();)
    {
        // Extends the run while the next UID is one higher. For 3, 4, 5, 9 the first pass writes
        // "3:5", the second ",9"; an empty list gives an empty set.
        std::size_t last = first;
        while (last + 1 < uids.size() && uids[last + 1] == uids[last] + 1)
            ++last;
        if (!set.empty())
            set += ',';
        set += std::to_string(uids[first]);
        if (last > first)
            set += ':' + std::to_string(uids[last]);
        first = last + 1;
    }
    return set;
}

bool ParseUid(const char* text, ImapNumber* uid)
{
    const char* end = nullptr;
    ImapNumber value = 0;
    // Digits must fill the whole text, so "17 " fails, as does "0".
    if (!ReadNumber(text, &value, &end) || *end != '\0' || value == 0)
        return false;
    *uid = value;
    return true;
}

bool HasSeenFlag(const char* line)
{
    const char* flags = FindItem(line, "FLAGS");
    // FindItem guarantees "FLAGS" and a blank, six characters, so index 6 is at worst the
    // terminator.
    if (flags == nullptr || flags[6] != '(')
        return false;
    for (const char* at = flags + 7; *at != '\0' && *at != ')'; ++at)
    {
        if ((at[-1] == '(' || at[-1] == ' ') && StartsWithWord(at, "\\Seen", ")"))
            return true;
    }
    return false;
}

bool ListsCapability(const char* line, const char* capability)
{
    if (!IsUntagged(line) || !StartsWithWord(line + 2, "CAPABILITY"))
        return false;
    // Stepping past the blank before the comparison also lets the next search start behind it,
    // which moves the loop on.
    for (const char* at = line + 2; (at = std::strchr(at, ' ')) != nullptr;)
        if (StartsWithWord(++at, capability))
            return true;
    return false;
}

long long LiteralLength(const std::string& line)
{
    if (line.empty() || line.back() != '}')
        return kNoLiteral;
    const std::size_t open = line.rfind('{');
    if (open == std::string::npos)
        return kNoLiteral;
    // end is the index just past the digits: the closing brace, or the plus sign in "{12+}".
    std::size_t end = line.size() - 1;
    if (end > open + 1 && line[end - 1] == '+')
        --end;
    // Ten digits are enough for kLongestLiteral, and any ten-digit number fits a long long, so the
    // sum below cannot overflow.
    if (end == open + 1 || end - open - 1 > 10)
        return kBadLiteral;
    long long length = 0;
    for (std::size_t at = open + 1; at < end; ++at)
    {
        if (!IsDigit(line[at]))
            return kBadLiteral;
        length = length * 10 + (line[at] - '0');
    }
    return length > kLongestLiteral ? kBadLiteral : length;
}

FetchedValue ValueOfItem(const std::string& line, const char* item, std::string* quoted)
{
    const char* at = FindItem(line.c_str(), item);
    if (at == nullptr)
        return FetchedValue::Missing;
    const char* value = at + std::strlen(item) + 1;
    // LiteralLength judges the end of the line, so a blank after value means that the mark there
    // belongs to a later item. A length of 0 still counts as a literal.
    if (*value == '{')
        return LiteralLength(line) >= 0 && std::strchr(value, ' ') == nullptr ? FetchedValue::Literal
                                                                              : FetchedValue::Missing;
    if (*value == '"')
        return ReadQuoted(value, quoted) ? FetchedValue::Quoted : FetchedValue::Missing;
    return StartsWithWord(value, "NIL", ")") ? FetchedValue::Nil : FetchedValue::Missing;
}

CLiteralLines::CLiteralLines(Sink sink) : emit(std::move(sink)) {}

// The open piece and both flags outlast the call, so a literal may be split between calls at any
// byte, even between CR and LF.
void CLiteralLines::Add(const char* bytes, std::size_t count)
{
    for (std::size_t at = 0; at < count; ++at)
    {
        const char byte = bytes[at];
        if (byte == '\n')
        {
            Emit(true);
            continue;
        }
        // Set before the CR is dropped, so that a literal ending in a lone CR still gets its last
        // line from Finish.
        lineOpen = true;
        if (byte == '\r')
            continue;
        piece.push_back(byte);
        // A full piece goes out without ending its line. When exactly 512 characters precede the
        // LF, an empty piece follows that ends it.
        if (piece.size() == kPieceLength)
            Emit(false);
    }
}

void CLiteralLines::Finish()
{
    // Nothing is open after an LF or when no bytes came, so neither adds an empty line.
    if (lineOpen || !piece.empty())
        Emit(true);
}

void CLiteralLines::Emit(bool endsLine)
{
    emit(CResponsePiece{piece.c_str(), atLineStart, endsLine});
    piece.clear();
    // The next piece starts a line only if this one ended one: 600 characters and an LF give 512
    // that start the line and 88 that end it.
    atLineStart = endsLine;
    lineOpen = !endsLine;
}

std::vector<std::string> LoginCommandLines(const char* tag, const char* user, const char* password)
{
    std::vector<std::string> lines{std::string(tag) + " LOGIN"};
    for (const char* argument : {user, password})
    {
        lines.back() += ' ';
        if (QuotedStringCarries(argument))
        {
            lines.back() += Quoted(argument);
            continue;
        }
        // The mark counts the bytes of the argument, not its characters. The argument then opens a
        // new line, to which a following password is appended; two 8-bit arguments make three
        // lines.
        lines.back() += '{' + std::to_string(std::strlen(argument)) + '}';
        lines.emplace_back(argument);
    }
    return lines;
}
