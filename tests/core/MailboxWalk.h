// A whole walk of a mailbox, header by header, as the tests compare it.
#ifndef QUORBINET_TESTS_CORE_MAILBOXWALK_H
#define QUORBINET_TESTS_CORE_MAILBOXWALK_H

#include <ostream>
#include <string>
#include <vector>

class CMailbox;

struct CWalkedHeader
{
    std::string uid;
    std::string author;
    std::string subject;
    std::string date;
    int size;
};

bool operator==(const CWalkedHeader& a, const CWalkedHeader& b);
std::ostream& operator<<(std::ostream& out, const CWalkedHeader& header);

// Every header from the first on, each step checked to clear the start flag.
std::vector<CWalkedHeader> WalkMailbox(CMailbox& mailbox);

#endif
