// A whole walk of a mailbox, header by header, as the tests compare it.
#ifndef QUORBINET_TESTS_CORE_MAILBOXWALK_H
#define QUORBINET_TESTS_CORE_MAILBOXWALK_H

#include "protocols/Mailbox.h"

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// The uids that the walk's list holds, of one generation.
class CKnownUids : public CKnownMessages
{
  public:
    explicit CKnownUids(std::set<std::string> known = {}, std::string generation = "")
        : uids(std::move(known)), uidGeneration(std::move(generation))
    {
    }

    bool IsKnown(const char* uid) const override { return uids.count(uid) != 0; }
    void TakeUidGeneration(const char* generation) override
    {
        if (uidGeneration != generation)
            uids.clear();
        uidGeneration = generation;
    }

    std::set<std::string> uids;
    std::string uidGeneration;
};

// Every header from the first on, each step checked to clear the start flag.
std::vector<CWalkedHeader> WalkMailbox(CMailbox& mailbox);

#endif
