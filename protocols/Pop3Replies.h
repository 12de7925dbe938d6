// The pure half of the POP3 session: the tests and numbers of status replies,
// the search of a uid in a UIDL listing and the collecting of a message's
// text. None of it touches a socket.
#ifndef QUORBINET_PROTOCOLS_POP3REPLIES_H
#define QUORBINET_PROTOCOLS_POP3REPLIES_H

#include "protocols/ResponsePiece.h"

#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A reply whose first three characters are "+OK", in any letter case.
bool IsPositiveReply(const char* reply);

enum class Pop3Status
{
    Positive,
    // "-ERR" in any letter case.
    Negative,
    // Neither: the server does not answer what was asked.
    Malformed,
};

Pop3Status StatusOfReply(const char* reply);

// What a status reply carries after "+OK" and a blank: the reply from its
// fifth character, or "" when it is shorter.
const char* ReplyArguments(const char* reply);

// The first number of a STAT reply, "+OK 2 320". False when the reply
// carries no count of zero or more.
bool ParseMessageCount(const char* reply, long* count);

// The octet count of a TOP or RETR reply, "+OK 1120 octets"; 0 when there is
// none.
std::int32_t ParseMessageSize(const char* reply);

// The octet count of a one-message LIST reply, "+OK 1 120", the number after
// the message number; 0 when there is none.
std::int32_t ParseListedSize(const char* reply);

// A line of a UIDL listing, or the arguments of a one-message UIDL reply:
// "%ld %s", the message number and its unique id, which is cut to idSize - 1
// characters. False when either is missing.
bool ParseUidlLine(const char* line, long* number, char* id, int idSize);

// A line of a LIST listing, "%ld %ld": the message number and its octet
// count, clamped to the range of int32_t. False when either is missing.
bool ParseListLine(const char* line, long* number, std::int32_t* size);

// A line of a CAPA listing that names PIPELINING (RFC 2449), in any case.
bool IsPipeliningCapability(const char* line);

// A message number written as the walk writes the uid of a message that the
// server gives no id for: decimal digits without a leading zero. False for
// any other text, and for a number beyond the range of long.
bool ParseMessageNumber(const char* text, long* number);

// A line of a CAPA listing that names STLS (RFC 2595), in any case.
bool IsStlsCapability(const char* line);

// Finds the message number of a uid in the lines of a UIDL listing. A line
// whose id equals the uid (in any letter case) matches; when none does, a line
// whose number the uid is, as ParseMessageNumber reads it, matches. Of several
// matches the last counts. So a message number stands for a message that the
// server gave no id for, but never takes the place of an id that was found.
class CUidSearch
{
  public:
    explicit CUidSearch(const char* wantedUid);

    void AddLine(const char* line);
    // False when no line matched.
    bool Result(long* number) const;

  private:
    const char* uid;
    bool uidIsNumber = false;
    long uidNumber = 0;
    bool idMatched = false;
    long idMatch = 0;
    bool numberMatched = false;
    long numberMatch = 0;
};

// A UIDL listing kept for the session's later look-ups, both ways: the id of
// a message number, and the message number of a uid as CUidSearch finds it
// over the same lines, without reading them all again for each uid.
class CUidListing
{
  public:
    // A line that is not "%ld %s" is passed over, as by CUidSearch.
    void AddLine(const char* line);
    // The id that the first line of the number gives, or null.
    const char* UidOf(long number) const;
    bool NumberOf(const char* uid, long* number) const;

  private:
    struct CEntry
    {
        long number;
        std::string uid;
    };

    const CEntry* EntryOf(long number) const;

    std::vector<CEntry> entries;
    bool ascending = true;
    // Built at the first look-up of a uid: the last number of each id, its
    // letters folded to lower case.
    mutable std::unordered_map<std::string, long> numberOfFoldedUid;
};

// Collects the text of a message from the un-stuffed pieces of its response
// into text, which is emptied at once and then stays shorter than size bytes,
// as if a terminator followed it in a buffer of that size. The header, up to
// and including the first empty line, is skipped; each body line follows with
// CR LF while it fits. The first piece that does not fit ends the collecting;
// Finish then puts the truncation marker after the kept text, cutting the
// text back as far as the marker needs. The text grows with what is
// collected, never to size at once.
//
// A text that is the body alone (IMAP's RFC822.TEXT) starts AtBody; a text of
// which maxLines lines are kept is cut like a full one when more lines come.
class CMessageTextCollector
{
  public:
    enum class Start
    {
        AfterHeader,
        AtBody,
    };

    CMessageTextCollector(std::string& text, int size, Start start = Start::AfterHeader,
                          long maxLines = LONG_MAX);

    void Add(const CResponsePiece& piece);
    void Finish();

  private:
    std::string& out;
    std::size_t capacity;
    bool inBody;
    bool truncated = false;
    long linesLeft;
};

// What a truncated text ends with.
constexpr char kTruncationMarker[] = "\r\n----message truncated----\r\n";

#endif
