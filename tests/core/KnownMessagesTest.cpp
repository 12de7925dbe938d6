// A check that fetches only the messages its list does not know gives the
// list, the counts, the states and the log lines of one that fetches every
// message: the same mailboxes, checked twice, both ways, against a POP3
// server played from a model of its mailbox.
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "check/CheckRun.h"
#include "check/MessageList.h"
#include "protocols/ByteStream.h"
#include "protocols/Pop3Session.h"
#include "protocols/SocketException.h"
#include "tests/core/MailboxWalk.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// One message as the model serves it. The uid goes out in UIDL replies, the subject in TOP and
// RETR replies.
struct CModelMessage
{
    std::string uid;
    std::string subject;
    // Reported by LIST only. The text that TOP and RETR return is not made to this length.
    int size = 100;
};

struct CModelMailbox
{
    std::vector<CModelMessage> messages;
    // Switches the whole CAPA reply: when false, the reply leaves out the UIDL line as well as
    // PIPELINING, though the UIDL command itself still works.
    bool pipelining = true;
    // When false, UIDL is answered with -ERR in both its forms. With pipelining on, CAPA goes on
    // announcing it, so a session learns of the refusal only by trying.
    bool uidl = true;
    // The message number whose TOP and RETR the server refuses; 0 for none.
    long refused = 0;
};

// Answers each command line as a POP3 server with the mailbox would, at once
// and whole; counts the TOP commands.
class CModelPop3 : public CByteStream
{
  public:
    // Copies the mailbox but keeps a reference to topCount, which must therefore outlive the
    // stream. The greeting is queued here because a POP3 server speaks first.
    CModelPop3(const CModelMailbox& model, int& topCount) : mailbox(model), tops(topCount)
    {
        out = "+OK ready\r\n";
    }

    int Receive(char* buffer, int size) override
    {
        // An empty queue means the session waits for a reply that no command has asked for.
        // Throwing makes such a check fail instead of hang.
        if (out.empty())
            throw CSocketException(SocketReadError, "Socket Read Error: the model has nothing to say.");
        // Hands over no more than the caller has room for; the rest stays queued for the next
        // receive.
        const std::size_t count = std::min(out.size(), static_cast<std::size_t>(size));
        std::memcpy(buffer, out.data(), count);
        out.erase(0, count);
        return static_cast<int>(count);
    }

    void Send(const char* bytes, std::size_t length) override
    {
        // Bytes gather until a CRLF completes a command, so a command split over several sends
        // works, and a pipelined batch in one send is answered command by command, in order.
        in.append(bytes, length);
        for (std::size_t end = in.find("\r\n"); end != std::string::npos; end = in.find("\r\n"))
        {
            Answer(in.substr(0, end));
            in.erase(0, end + 2);
        }
    }

  private:
    // Picks the reply by verb. USER, PASS and whatever else has no branch of its own get a plain
    // +OK.
    void Answer(const std::string& command)
    {
        char verb[8] = {};
        long number = 0;
        // Two fields mean that a number followed the verb: "UIDL 2" gives 2, while "UIDL" and
        // "USER alice" give 1. The width of 7 leaves room for the terminating null in verb.
        const int fields = std::sscanf(command.c_str(), "%7s %ld", verb, &number);
        const std::string name = verb;
        const bool numbered = fields == 2;
        if (name == "CAPA")
            Reply(mailbox.pipelining ? "+OK\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n" : "+OK\r\nTOP\r\n.\r\n");
        else if (name == "STAT")
            Reply("+OK " + std::to_string(mailbox.messages.size()) + " 0\r\n");
        else if (name == "UIDL" && !mailbox.uidl)
            Reply("-ERR no UIDL\r\n");
        else if ((name == "UIDL" || name == "LIST") && !numbered)
            Reply(Listing(name == "UIDL"));
        else if (name == "UIDL" || name == "LIST")
            Reply(IsListed(number) ? "+OK " + Line(number, name == "UIDL") : "-ERR no such message\r\n");
        else if (name == "TOP" || name == "RETR")
            Reply(Message(number, name == "TOP"));
        else
            Reply("+OK\r\n");
    }

    bool IsListed(long number) const
    {
        // Message numbers start at 1. A TOP without a number arrives here as 0 and is refused.
        return number >= 1 && number <= static_cast<long>(mailbox.messages.size());
    }
    // The number must have passed IsListed: there is no check here, and 0 would wrap to a huge
    // index.
    const CModelMessage& At(long number) const
    {
        return mailbox.messages[static_cast<std::size_t>(number - 1)];
    }

    // One entry with its line end, such as "2 uid-b" or "2 230". It serves the single reply and
    // the listing alike, so the two cannot disagree.
    std::string Line(long number, bool uid) const
    {
        return std::to_string(number) + " " + (uid ? At(number).uid : std::to_string(At(number).size)) +
               "\r\n";
    }

    std::string Listing(bool uid) const
    {
        std::string listing = "+OK\r\n";
        for (long number = 1; IsListed(number); ++number)
            listing += Line(number, uid);
        return listing + ".\r\n";
    }

    // Returns the same header and empty body for TOP and RETR, closed by the line with a single
    // dot that ends a multi-line reply.
    std::string Message(long number, bool top)
    {
        // Counted before the refusal below, so a refused TOP counts as well.
        tops += top ? 1 : 0;
        if (!IsListed(number) || number == mailbox.refused)
            return "-ERR no such message\r\n";
        return "+OK\r\nFrom: Ann <ann@example.org>\r\nSubject: " + At(number).subject +
               "\r\nDate: Tue, 1 Jul 2003 10:52:37 +0200\r\n\r\n.\r\n";
    }

    void Reply(const std::string& text) { out += text; }

    CModelMailbox mailbox;
    // Belongs to the caller, who can still read the count after the session has destroyed this
    // stream.
    int& tops;
    std::string in;
    std::string out;
};

// What a check leaves: the list, record by record, the account's new count,
// whether the reading completed and the log.
std::string Snapshot(const CMessageList& messages, std::int32_t newCount, bool completed)
{
    std::ostringstream out;
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        const CMessageInfo& record = *MessageAt(messages, i);
        out << record.uid << " | " << record.author << " | " << record.subject << " | " << record.date
            << " | " << record.size << " | " << record.received << " | state " << record.state << "\n";
    }
    out << "new " << newCount << (completed ? ", completed" : ", failed") << "\n";
    for (const std::string& line : LogLinesNewestFirst())
        out << line << "\n";
    return out.str();
}

// One mailbox at two moments: as the first check finds it, and as the later check does.
struct CKnownMessagesCase
{
    const char* name;
    CModelMailbox first;
    CModelMailbox later;
    // The TOP commands of the later check that fetches only what is new: a
    // pipelined window goes on past a message that is refused.
    int laterTops;
};

// A mailbox with pipelining, UIDL and no refused message; the three helpers below each change one
// of these on a copy.
CModelMailbox Mailbox(std::vector<CModelMessage> messages)
{
    CModelMailbox mailbox;
    mailbox.messages = std::move(messages);
    return mailbox;
}

CModelMailbox WithoutPipelining(CModelMailbox mailbox)
{
    mailbox.pipelining = false;
    return mailbox;
}

CModelMailbox WithoutUidl(CModelMailbox mailbox)
{
    mailbox.uidl = false;
    return mailbox;
}

CModelMailbox Refusing(long number, CModelMailbox mailbox)
{
    mailbox.refused = number;
    return mailbox;
}

// Each of the four differs in uid, subject and size, so a record that got the data of another
// message shows up in the snapshot.
const CModelMessage kA{"uid-a", "a", 120};
const CModelMessage kB{"uid-b", "b", 230};
const CModelMessage kC{"uid-c", "c", 340};
const CModelMessage kD{"uid-d", "d", 450};

// clang-format off
const CKnownMessagesCase knownMessagesCases[] = {
    {"Empty",                   Mailbox({}),             Mailbox({}),                       0},
    {"One",                     Mailbox({kA}),           Mailbox({kA}),                     0},
    {"NewAmongKnown",           Mailbox({kA, kB}),       Mailbox({kA, kC, kB, kD}),         2},
    {"RemovedAmongKnown",       Mailbox({kA, kB, kC}),   Mailbox({kA, kC}),                 0},
    {"DuplicateUids",           Mailbox({kA, kA, kB}),   Mailbox({kC, kA, kC, kB, kA}),     2},
    {"WithoutPipelining",       WithoutPipelining(Mailbox({kA, kB})),
                                WithoutPipelining(Mailbox({kA, kB, kC})),                   1},
    {"UidlRefused",             WithoutUidl(Mailbox({kA, kB})),
                                WithoutUidl(Mailbox({kA, kB, kC})),                         1},
    {"MessageRefusedAfterNew",  Mailbox({kA}),           Refusing(3, Mailbox({kA, kB, kC, kD})), 3},
};
// clang-format on

class KnownMessagesTest : public testing::TestWithParam<CKnownMessagesCase>
{
  protected:
    KnownMessagesTest() { std::strcpy(account.Name, "Home"); }

    // Checks the mailbox as a check run does, with or without the known
    // messages, and returns what it leaves; counts its TOP commands into tops.
    std::string Check(const CModelMailbox& model, CMessageList& messages, bool fetchEveryMessage, int& tops)
    {
        // The log is shared by all checks; cleared here, it gives the snapshot the lines of this
        // check alone.
        g_activityLog.Clear();
        tops = 0;
        CPop3Session session(g_activityLog, 1);
        // The model answers +OK to whatever name and password it gets, so these two are arbitrary.
        session.LoginOn(std::make_unique<CMailSocket>(std::make_unique<CModelPop3>(model, tops)), "alice",
                        "secret");
        CEveryMessageWalk everyMessage(session);
        // Both ways use the same session and the same ReadMailbox call; only the object that walks
        // the messages differs. The cast gives both branches the common base type.
        CMailbox& mailbox = fetchEveryMessage ? static_cast<CMailbox&>(everyMessage) : session;
        CCheckProgress check;
        // A fixed time, so that the clock cannot make the two ways differ.
        std::strcpy(check.checkTime, "2026/12/24 12:00:00");
        bool completed = false;
        const std::int32_t newCount = ReadMailbox(mailbox, account, messages, check, completed);
        if (completed)
            LogAccountNewCount(messages, account, check);
        // Runs before the snapshot, so the states compared are those left after the notification.
        NotifyQuietly(messages);
        return Snapshot(messages, newCount, completed);
    }

    CTestSettings settings{LogNormal};
    CPop3Account account;
};

// Each way keeps a list of its own through both checks, so the later check meets the records its
// own first check left. The two calls in an EXPECT_EQ may run in either order: each clears the log
// and fills its own list and count.
TEST_P(KnownMessagesTest, LeaveWhatFetchingEveryMessageLeaves)
{
    const CKnownMessagesCase& c = GetParam();
    CMessageList everyMessageList, onlyNewList;
    int everyMessageTops = 0, onlyNewTops = 0;
    EXPECT_EQ(Check(c.first, onlyNewList, false, onlyNewTops),
              Check(c.first, everyMessageList, true, everyMessageTops));
    EXPECT_EQ(Check(c.later, onlyNewList, false, onlyNewTops),
              Check(c.later, everyMessageList, true, everyMessageTops));
    // Check starts its count at 0, so this is the later check alone. In DuplicateUids the later
    // mailbox is c, a, c, b, a: both messages with the unknown uid-c are fetched, which gives 2.
    EXPECT_EQ(onlyNewTops, c.laterTops);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnownMessagesTest, testing::ValuesIn(knownMessagesCases), CaseName());

// A mailbox of one message under a generation of uids, that notes whether
// the list knew the message when the walk began.
class CGenerationMailbox : public CMailbox
{
  public:
    int FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size) override
    {
        // A nonzero start marks the first call of a walk. It is cleared below, so the second call
        // returns 0 and the walk ends after one message.
        if (!*start)
            return 0;
        *start = 0;
        // The generation is announced before the question, since the answer depends on it: the uid
        // is "17" under every generation.
        known->TakeUidGeneration(generation.c_str());
        knewIt = known->IsKnown("17");
        std::strcpy(uid, "17");
        author[0] = subject[0] = date[0] = '\0';
        *size = 0;
        return 1;
    }
    int FetchText(int, const char*, std::string&, int) override { return 0; }
    int DeleteMessage(const char*) override { return 0; }
    // Must be called before the walk, as FetchNextHeader uses the pointer without a check.
    void SetKnownMessages(CKnownMessages* knownMessages) override { known = knownMessages; }

    std::string generation;
    bool knewIt = false;

  private:
    CKnownMessages* known = nullptr;
};

// The uid stays "17" throughout. It is unknown at first, known on the second check, unknown again
// when the generation turns from 100 to 200, and known once more after that.
TEST(UidGenerationTest, AnotherGenerationKnowsNoneOfTheAccountsRecords)
{
    const CTestSettings settings{LogNormal};
    CPop3Account account;
    std::strcpy(account.Name, "Home");
    CMessageList messages;
    CGenerationMailbox mailbox;
    // Runs one check on the same list and account each time, so each answer depends on the checks
    // before it.
    const auto check = [&](const char* generation)
    {
        mailbox.generation = generation;
        CCheckProgress progress;
        bool completed = false;
        ReadMailbox(mailbox, account, messages, progress, completed);
        return mailbox.knewIt;
    };
    EXPECT_FALSE(check("100"));
    EXPECT_TRUE(check("100"));
    EXPECT_FALSE(check("200"));
    EXPECT_TRUE(check("200"));
    // With the account's records gone the message is unknown again, although the generation is
    // still 200.
    RemoveAccountMessages(messages, "Home");
    EXPECT_FALSE(check("200"));
    // The one record is the one that the last check added after the removal.
    EXPECT_EQ(messages.GetCount(), 1u);
}

} // namespace
