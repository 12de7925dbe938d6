// The headers that a mailbox walk reads ahead, a window of them with one
// command or a pipelined series, and hands out one by one.
#ifndef QUORBINET_PROTOCOLS_HEADERSAHEAD_H
#define QUORBINET_PROTOCOLS_HEADERSAHEAD_H

#include "protocols/Mailbox.h"

#include <cstddef>
#include <deque>
#include <exception>

// A message's header, by its position in the walk, or the failure that ended
// its window there.
struct CHeaderAhead
{
    std::size_t position;
    char author[kAuthorSize];
    char subject[kSubjectSize];
    char date[kDateSize];
    // 0 when the reply gave none.
    int size;
    // Its reply came whole.
    bool complete;
    std::exception_ptr failure;
};

class CHeadersAhead
{
  public:
    enum class Step
    {
        // Read already: TakeNext hands it out.
        Take,
        // Known, or read (IMAP): handed out without a header.
        PassOver,
        // The next window is to be read from it on.
        Read,
    };

    // What the walk does at position. A message that was read ahead is
    // handed out as read, even if the walk has come to know it since (a
    // duplicate uid); one that a window passed over was known or read then,
    // and is so still.
    Step At(std::size_t position, bool knownOrRead) const;
    void Clear() { headers.clear(); }
    // A new header, all empty, at the end of the window.
    CHeaderAhead& Add(std::size_t position);
    // Hands out the first header: its texts and, unless 0, its size; or
    // throws its failure, which ends the walk and clears the window.
    void TakeNext(char* author, char* subject, char* date, int* size);

    std::deque<CHeaderAhead> headers;
};

#endif
