/*
 * Keeps headers in a queue and serves them from the front. At compares only the front entry with
 * the walk's position, so Add must be called with ascending positions, and TakeNext needs a queue
 * that is not empty.
 */
#include "protocols/HeadersAhead.h"

#include "base/TextHelpers.h"

CHeadersAhead::Step CHeadersAhead::At(std::size_t position, bool knownOrRead) const
{
    if (!headers.empty() && headers.front().position == position)
        return Step::Take;
    return !headers.empty() || knownOrRead ? Step::PassOver : Step::Read;
}

CHeaderAhead& CHeadersAhead::Add(std::size_t position)
{
    headers.emplace_back();
    headers.back().position = position;
    return headers.back();
}

void CHeadersAhead::TakeNext(char* author, char* subject, char* date, int* size)
{
    const CHeaderAhead& header = headers.front();
    if (header.failure)
    {
        // Copied first, since clearing the queue destroys the entry that header refers to.
        const std::exception_ptr failure = header.failure;
        headers.clear();
        std::rethrow_exception(failure);
    }
    CopyText(author, header.author, kAuthorSize);
    CopyText(subject, header.subject, kSubjectSize);
    CopyText(date, header.date, kDateSize);
    if (header.size != 0)
        *size = header.size;
    headers.pop_front();
}
