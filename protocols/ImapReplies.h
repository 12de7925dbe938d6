// The pure half of the IMAP4 session: command tags, the tests of tagged and
// untagged responses, the data items of FETCH responses, the literals that
// carry message data, and the quoting of the login's arguments. None of it
// touches a socket.
#ifndef QUORBINET_PROTOCOLS_IMAPREPLIES_H
#define QUORBINET_PROTOCOLS_IMAPREPLIES_H

#include "protocols/ResponsePiece.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A tag is the letter and the number in four digits, "A0001"; the tags run
// from 1 to 999 and then start again at 1.
constexpr int kTagSize = 8;
void FormatTag(char letter, int number, char* tag);
int FollowingTagNumber(int number);

enum class ImapStatus
{
    Ok,
    No,
    Bad,
    // Not a status word: the server does not answer what was asked.
    Malformed,
};

// The status word at the start of text ("OK", "NO" or "BAD", any letter case,
// followed by a blank or the end).
ImapStatus StatusOfText(const char* text);

// The text after the tag when line is the tagged completion of the command
// with tag (the tag and a blank, any letter case); null otherwise.
const char* TaggedText(const char* line, const char* tag);

// "* OK ...": a server that will serve us. "* BYE" or anything else is not.
bool IsReadyGreeting(const char* line);

// Whether line is an untagged response ("* ...") and a continuation request
// ("+ ...").
bool IsUntagged(const char* line);
bool IsContinuationRequest(const char* line);

// A number of the protocol: message sequence numbers, UIDs and sizes run from 0
// to 4294967295 (RFC 3501), past what a 32-bit long holds.
using ImapNumber = std::int64_t;
constexpr ImapNumber kLargestImapNumber = 4294967295;

// A UID as the walk hands it out: decimal digits alone, 1 to the largest
// number.
bool ParseUid(const char* text, ImapNumber* uid);

// "* 23 EXISTS", "* 5 FETCH (...)": the number of an untagged response whose
// word after the number is word (any letter case). False for any other line.
bool ParseNumberedResponse(const char* line, const char* word, ImapNumber* number);

// The number that follows the data item (as "UID 17" or "RFC822.SIZE 420") in
// a FETCH response, the item's name matched in any letter case. False when the
// item or its number is missing.
bool ParseFetchedNumber(const char* line, const char* item, ImapNumber* number);

// The digits of the "[UIDVALIDITY 3857529045]" code of an untagged OK line,
// as SELECT gives it. False for any other line.
bool ParseUidValidity(const char* line, std::string* validity);

// The UIDs as the set of a UID command, runs of consecutive ones as ranges:
// "3:5,9". The UIDs ascend.
std::string UidSet(const std::vector<ImapNumber>& uids);

// Whether the FLAGS list of a FETCH response holds \Seen (any letter case).
bool HasSeenFlag(const char* line);

// Whether line is "* CAPABILITY ..." listing capability as a word of its own
// (any letter case).
bool ListsCapability(const char* line, const char* capability);

// What a line announces at its end: the literal "{12}" (or "{12+}") whose
// bytes follow it. kNoLiteral when it ends otherwise; kBadLiteral for a mark
// without a length that can be read, or with one beyond kLongestLiteral.
constexpr long long kNoLiteral = -1;
constexpr long long kBadLiteral = -2;
constexpr long long kLongestLiteral = 0x7fffffff;
long long LiteralLength(const std::string& line);

// How a FETCH response gives the value of a data item.
enum class FetchedValue
{
    // A literal that follows the line: the line ends with the item and its mark.
    Literal,
    // A quoted string, whose text (its escapes undone) is stored.
    Quoted,
    Nil,
    // The item is missing, or its value is none of these.
    Missing,
};

FetchedValue ValueOfItem(const std::string& line, const char* item, std::string* quoted);

// Cuts the bytes of a literal into the pieces of its lines, as the line reader
// cuts a response: at most kPieceLength characters, CR dropped, LF ending the
// line. A literal that does not end with a line end has a last line all the
// same.
class CLiteralLines
{
  public:
    static constexpr std::size_t kPieceLength = 512;
    using Sink = std::function<void(const CResponsePiece&)>;

    explicit CLiteralLines(Sink sink);

    void Add(const char* bytes, std::size_t count);
    void Finish();

  private:
    void Emit(bool endsLine);

    Sink emit;
    std::string piece;
    bool atLineStart = true;
    bool lineOpen = false;
};

// The lines to send, one after another, for "LOGIN user password": each
// argument as an IMAP quoted string, or as a literal when it holds a
// character a quoted string cannot carry (an 8-bit one). Every line but the
// last ends with a literal mark; the server's continuation request comes
// between two lines. The arguments hold no CR, LF or NUL.
std::vector<std::string> LoginCommandLines(const char* tag, const char* user, const char* password);

#endif
