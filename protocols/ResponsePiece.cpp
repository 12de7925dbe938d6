/*
 * Tells the terminator of a multi-line response from its content and removes stuffing dots.
 */
#include "protocols/ResponsePiece.h"

#include <cstring>

bool IsEndOfResponse(const CResponsePiece& piece)
{
    return piece.startsLine && piece.endsLine && std::strcmp(piece.text, ".") == 0;
}

const char* Unstuffed(const char* line)
{
    return line[0] == '.' && line[1] == '.' ? line + 1 : line;
}
