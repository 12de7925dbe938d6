/*
 * Drains a mailbox into a list of headers that the tests compare as a whole, with a printed form
 * for the message when a comparison fails.
 */
#include "tests/core/MailboxWalk.h"

#include "protocols/Mailbox.h"

#include <gtest/gtest.h>

bool operator==(const CWalkedHeader& a, const CWalkedHeader& b)
{
    return a.uid == b.uid && a.author == b.author && a.subject == b.subject && a.date == b.date &&
           a.size == b.size;
}

std::ostream& operator<<(std::ostream& out, const CWalkedHeader& header)
{
    return out << "{" << header.uid << " | " << header.author << " | " << header.subject << " | "
               << header.date << " | " << header.size << "}";
}

std::vector<CWalkedHeader> WalkMailbox(CMailbox& mailbox)
{
    std::vector<CWalkedHeader> headers;
    // 1 asks for the first header; the fetch is expected to set it to 0, so later rounds go on
    // from there.
    int start = 1;
    char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
    int size = -1;
    while (mailbox.FetchNextHeader(&start, uid, author, subject, date, &size))
    {
        EXPECT_EQ(start, 0);
        headers.push_back({uid, author, subject, date, size});
    }
    return headers;
}
