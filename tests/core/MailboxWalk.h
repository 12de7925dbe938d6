// A whole walk of a mailbox, header by header, as the tests compare it.
#ifndef QUORBINET_TESTS_CORE_MAILBOXWALK_H
#define QUORBINET_TESTS_CORE_MAILBOXWALK_H

#include "protocols/Mailbox.h"
#include "protocols/MessageException.h"
#include "protocols/SocketException.h"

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

// The session's walk as it is without the known messages.
class CEveryMessageWalk : public CMailbox
{
  public:
    explicit CEveryMessageWalk(CMailbox& walked) : mailbox(walked) {}

    int FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size) override
    {
        return mailbox.FetchNextHeader(start, uid, author, subject, date, size);
    }
    int FetchText(int maxLines, const char* uid, std::string& text, int size) override
    {
        return mailbox.FetchText(maxLines, uid, text, size);
    }
    int DeleteMessage(const char* uid) override { return mailbox.DeleteMessage(uid); }
    int IsUnread(const char* uid) override { return mailbox.IsUnread(uid); }

  private:
    CMailbox& mailbox;
};

// Every header from the first on, each step checked to clear the start flag.
std::vector<CWalkedHeader> WalkMailbox(CMailbox& mailbox);

// Walks from the first header on, handing each one's uid, author, subject and
// size to take, up to the end or a failure: the failure's text, "" for none.
template <typename Take> std::string WalkUntilFailure(CMailbox& mailbox, Take take)
{
    int start = 1;
    char uid[kUidSize], author[kAuthorSize], subject[kSubjectSize], date[kDateSize];
    int size = 0;
    try
    {
        while (mailbox.FetchNextHeader(&start, uid, author, subject, date, &size))
            take(uid, author, subject, date, size);
    }
    catch (const CSocketException& failed)
    {
        return failed.message;
    }
    catch (const CMessageException& failed)
    {
        return failed.message;
    }
    return "";
}

#endif
