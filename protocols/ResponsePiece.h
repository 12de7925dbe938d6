// The lines of a multi-line response as the line reader returns them: in
// pieces when a line is longer than the reader's buffer. Only a piece that
// starts its line can be the terminator, carry a stuffing dot, or begin with a
// header name.
#ifndef QUORBINET_PROTOCOLS_RESPONSEPIECE_H
#define QUORBINET_PROTOCOLS_RESPONSEPIECE_H

struct CResponsePiece
{
    const char* text;
    bool startsLine;
    bool endsLine;
};

// The line of one dot that ends a multi-line response.
bool IsEndOfResponse(const CResponsePiece& piece);

// The line as the message has it: a leading dot that the server doubled
// ("..") taken off again.
const char* Unstuffed(const char* line);

#endif
