// The fields of a message's header that a mailbox walk returns (From,
// Subject, Date), read from the header's lines as a mailbox reader receives
// them.
#ifndef QUORBINET_PROTOCOLS_HEADERFIELDS_H
#define QUORBINET_PROTOCOLS_HEADERFIELDS_H

#include "protocols/ResponsePiece.h"

#include <cstddef>

// Where the fields go: buffers of kAuthorSize, kSubjectSize and kDateSize
// bytes (Mailbox.h).
struct CMessageHeaders
{
    char* author;
    char* subject;
    char* date;
};

// How much of a field's value the reader keeps: room for the encoded words of
// many times the text that the message record shows of it.
constexpr std::size_t kFieldValueLimit = 2048;

// Reads "From:", "Subject:" and "Date:" (names in any letter case) from the
// pieces of the header's lines. A line that begins with a blank or a tab
// continues the field before it, unfolded as RFC 5322 says: the line break
// goes, the blank stays. Only a piece that starts its line can begin a field
// or continue one; a piece that continues a long line belongs to the field of
// its line.
//
// When a field ends, its value, the white space at its start skipped,
// replaces what its output held: From and Subject as their display texts
// (DecodeHeaderText), cut to what the message record keeps of them, Date
// converted into a time stamp. Other fields change nothing.
class CHeaderFieldReader
{
  public:
    explicit CHeaderFieldReader(const CMessageHeaders& headers);

    void Add(const CResponsePiece& piece);
    // Ends the last field; called after the last piece.
    void Finish();

  private:
    enum class Field
    {
        None,
        Author,
        Subject,
        Date,
    };

    void Begin(const char* line);
    void Append(const char* text);

    CMessageHeaders out;
    Field field = Field::None;
    char value[kFieldValueLimit + 1];
    std::size_t length = 0;
};

#endif
