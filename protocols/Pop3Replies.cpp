/*
 * Turns POP3 status replies and listing lines into statuses, numbers and ids, and gathers a
 * message's text. Numbers of a one-line reply are read from what ReplyArguments leaves, those of a
 * listing line from its start. Both uid look-ups parse through ParseUidlLine and prefer an id
 * match to a number match; one judges lines as they arrive, the other stores them for repeated
 * use. The text collector is fed by Add, then needs one call of Finish, which marks a text that
 * was cut.
 */
#include "protocols/Pop3Replies.h"

#include "base/Report.h"
#include "protocols/Mailbox.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace
{
bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

const char* SkipSpace(const char* text)
{
    while (IsSpace(*text))
        ++text;
    return text;
}

// The number at the start of text, as "%ld" reads it; false when there is none.
bool LeadingNumber(const char* text, long* number, const char** end)
{
    char* after = nullptr;
    *number = std::strtol(text, &after, 10);
    *end = after;
    // strtol leaves after at text when it finds no digits, which tells a missing number from a
    // real 0.
    return after != text;
}

long LeadingNumberOrZero(const char* text)
{
    long number = 0;
    const char* end = nullptr;
    return LeadingNumber(text, &number, &end) ? number : 0;
}

std::int32_t ClampedSize(long size)
{
    // Matters where long is wider than 32 bits: 3000000000 becomes 2147483647 instead of turning
    // negative.
    if (size > INT32_MAX)
        return INT32_MAX;
    if (size < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(size);
}
} // namespace

bool IsPositiveReply(const char* reply)
{
    return strncasecmp(reply, "+OK", 3) == 0;
}

Pop3Status StatusOfReply(const char* reply)
{
    if (IsPositiveReply(reply))
        return Pop3Status::Positive;
    return strncasecmp(reply, "-ERR", 4) == 0 ? Pop3Status::Negative : Pop3Status::Malformed;
}

const char* ReplyArguments(const char* reply)
{
    // A bare "+OK" has three characters, so reply + 4 would point beyond its terminator.
    return std::strlen(reply) >= 4 ? reply + 4 : "";
}

bool ParseMessageCount(const char* reply, long* count)
{
    const char* end = nullptr;
    return LeadingNumber(ReplyArguments(reply), count, &end) && *count >= 0;
}

std::int32_t ParseMessageSize(const char* reply)
{
    return ClampedSize(LeadingNumberOrZero(ReplyArguments(reply)));
}

std::int32_t ParseListedSize(const char* reply)
{
    long number = 0;
    const char* end = nullptr;
    // For "+OK 2 200" this reads the 2 and leaves end at " 200", from which the size is then read.
    if (!LeadingNumber(ReplyArguments(reply), &number, &end))
        return 0;
    return ClampedSize(LeadingNumberOrZero(end));
}

bool ParseUidlLine(const char* line, long* number, char* id, int idSize)
{
    // With idSize 0 the limit below would be -1, a huge value once cast to size_t.
    if (ReportIf(idSize < 1))
        return false;
    const char* end = nullptr;
    if (!LeadingNumber(line, number, &end))
        return false;
    const char* idStart = SkipSpace(end);
    std::size_t idLength = 0;
    while (idStart[idLength] != '\0' && !IsSpace(idStart[idLength]))
        ++idLength;
    if (idLength == 0)
        return false;
    if (idLength > static_cast<std::size_t>(idSize - 1))
        idLength = static_cast<std::size_t>(idSize - 1);
    std::memcpy(id, idStart, idLength);
    id[idLength] = '\0';
    return true;
}

bool ParseListLine(const char* line, long* number, std::int32_t* size)
{
    const char* end = nullptr;
    long octets = 0;
    // The second call may use end for both input and output, because its start is passed by value
    // before end is overwritten.
    if (!LeadingNumber(line, number, &end) || !LeadingNumber(end, &octets, &end))
        return false;
    *size = ClampedSize(octets);
    return true;
}

bool ParseMessageNumber(const char* text, long* number)
{
    if (text[0] < '1' || text[0] > '9')
        return false;
    long value = 0;
    for (const char* digit = text; *digit != '\0'; ++digit)
    {
        if (*digit < '0' || *digit > '9')
            return false;
        const int d = *digit - '0';
        // Tested before multiplying, since signed overflow is undefined. With a LONG_MAX of
        // 2147483647 and d = 8 the limit is 214748363, so 214748364 is refused before it could
        // become 2147483648.
        if (value > (LONG_MAX - d) / 10)
            return false;
        value = value * 10 + d;
    }
    *number = value;
    return true;
}

// Only the pointer is kept, so wantedUid must outlive the search.
CUidSearch::CUidSearch(const char* wantedUid) : uid(wantedUid)
{
    uidIsNumber = ParseMessageNumber(wantedUid, &uidNumber);
}

void CUidSearch::AddLine(const char* line)
{
    long number = 0;
    char id[kUidSize];
    if (!ParseUidlLine(line, &number, id, sizeof id))
        return;
    if (strcasecmp(id, uid) == 0)
    {
        idMatched = true;
        idMatch = number;
    }
    else if (uidIsNumber && number == uidNumber)
    {
        numberMatched = true;
        numberMatch = number;
    }
}

bool CUidSearch::Result(long* number) const
{
    // For the uid "2", the lines "2 abc" and "5 2" give a number match of 2 and an id match of 5;
    // the result is 5.
    if (idMatched)
        *number = idMatch;
    else if (numberMatched)
        *number = numberMatch;
    return idMatched || numberMatched;
}

namespace
{
std::string FoldedToLower(const char* text)
{
    std::string folded(text);
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}
} // namespace

void CUidListing::AddLine(const char* line)
{
    long number = 0;
    char id[kUidSize];
    if (!ParseUidlLine(line, &number, id, sizeof id))
        return;
    ascending = ascending && (entries.empty() || entries.back().number < number);
    entries.push_back({number, id});
    // The index lacks the new line, so it is dropped and NumberOf builds it again.
    numberOfFoldedUid.clear();
}

const CUidListing::CEntry* CUidListing::EntryOf(long number) const
{
    if (ascending)
    {
        const auto found =
            std::lower_bound(entries.begin(), entries.end(), number,
                             [](const CEntry& entry, long wanted) { return entry.number < wanted; });
        // lower_bound stops at the first number not below the wanted one: asked for 3 among 1, 2
        // and 5 it finds 5, hence the test for equality.
        return found != entries.end() && found->number == number ? &*found : nullptr;
    }
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [number](const CEntry& entry) { return entry.number == number; });
    return found != entries.end() ? &*found : nullptr;
}

const char* CUidListing::UidOf(long number) const
{
    const CEntry* entry = EntryOf(number);
    // The pointer reaches into the stored entry, so it must not be used after another AddLine or
    // once the listing is replaced.
    return entry == nullptr ? nullptr : entry->uid.c_str();
}

bool CUidListing::NumberOf(const char* uid, long* number) const
{
    if (numberOfFoldedUid.empty())
    {
        // A later entry overwrites an earlier one with the same folded id, so the last wins, as in
        // CUidSearch.
        for (const CEntry& entry : entries)
            numberOfFoldedUid[FoldedToLower(entry.uid.c_str())] = entry.number;
    }
    const auto found = numberOfFoldedUid.find(FoldedToLower(uid));
    if (found != numberOfFoldedUid.end())
    {
        *number = found->second;
        return true;
    }
    long listed = 0;
    if (!ParseMessageNumber(uid, &listed) || EntryOf(listed) == nullptr)
        return false;
    *number = listed;
    return true;
}

CMessageTextCollector::CMessageTextCollector(std::string& text, int size, Start start, long maxLines)
    : out(text), capacity(size < 0 ? 0 : static_cast<std::size_t>(size)), inBody(start == Start::AtBody),
      linesLeft(maxLines)
{
    out.clear();
}

void CMessageTextCollector::Add(const CResponsePiece& piece)
{
    if (!inBody)
    {
        // The empty piece must both start and end its line; one that merely ends a long header
        // line does not count.
        inBody = piece.startsLine && piece.endsLine && piece.text[0] == '\0';
        return;
    }
    if (truncated)
        return;
    // Checked only when another piece arrives, so a text of exactly maxLines lines is not marked
    // as truncated.
    if (linesLeft <= 0)
    {
        truncated = true;
        return;
    }
    // With a capacity of 100 and 90 characters kept, a piece of 7 fits (99) and one of 8 does not.
    const std::size_t pieceLength = std::strlen(piece.text);
    // Room is kept for a line end and the terminator, also after a piece
    // that continues its line, so that a later line end always fits.
    if (pieceLength + out.size() + 2 >= capacity)
    {
        truncated = true;
        return;
    }
    // Memory that runs out ends the collecting like a full buffer: the rest
    // of the response must still be read, or the session would fall out of
    // step with its server.
    try
    {
        out.append(piece.text, pieceLength);
        if (piece.endsLine)
        {
            out.append("\r\n");
            --linesLeft;
        }
    }
    catch (const std::bad_alloc&)
    {
        truncated = true;
    }
}

void CMessageTextCollector::Finish()
{
    const std::size_t markerLength = sizeof kTruncationMarker - 1;
    // The marker has 29 characters, so a capacity below 30 gets none, and the subtraction below
    // cannot wrap. With a capacity of 100 the text is cut to 70, leaving room for marker and
    // terminator.
    if (!truncated || capacity < markerLength + 1)
        return;
    if (out.size() > capacity - markerLength - 1)
        out.resize(capacity - markerLength - 1);
    try
    {
        out.append(kTruncationMarker, markerLength);
    }
    catch (const std::bad_alloc&)
    {
    }
}

namespace
{
// Whether the line's first word is the capability, in any letter case; its
// parameters may follow.
bool NamesCapability(const char* line, const char* capability)
{
    const std::size_t length = std::strlen(capability);
    // The character after the match must end the word, so "STLSX" does not pass for "STLS".
    return strncasecmp(line, capability, length) == 0 && (line[length] == '\0' || line[length] == ' ');
}
} // namespace

bool IsStlsCapability(const char* line)
{
    return NamesCapability(line, "STLS");
}

bool IsPipeliningCapability(const char* line)
{
    return NamesCapability(line, "PIPELINING");
}
