// What one check of a POP3 account costs the client, as ReadMailbox does it:
// the walk over every header of the mailbox, with the message records that
// the first check creates or that every later check meets again, in plain text
// and over TLS.
//
// Pop3Check runs against the private Dovecot that scripts/bench starts: the
// server is described as for the tests (QUORBINET_MAILSERVER), and for each
// count N in QUORBINET_BENCH_SIZES the user "walkN", whose password is
// QUORBINET_BENCH_PASSWORD, has a mailbox of N messages. Bookkeeping reads a
// mailbox held in memory, so that it measures the message list alone.
//
// Each case reports peak_rss_kb, the peak memory of the process so far: run
// one case per process to read it as the case's own.
#include "accounts/MailAccount.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "check/CheckRun.h"
#include "check/MessageList.h"
#include "protocols/Mailbox.h"
#include "protocols/MessageException.h"
#include "protocols/Pop3Session.h"
#include "protocols/SocketException.h"
#include "tests/core/TestMailServer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// How many messages a case reads in all, in runs of a whole mailbox: enough
// for a steady figure, and at least two runs whatever the mailbox's size.
constexpr long kMessagesPerBookkeepingCase = 1000000;
constexpr long kMessagesPerServerCase = 20000;
constexpr unsigned kSocketTimeoutSecs = 30;

long Iterations(long messagesPerCase, long messageCount)
{
    return std::max(2L, messagesPerCase / messageCount);
}

// A mailbox of count messages whose uids look like Dovecot's.
class CMemoryMailbox : public CMailbox
{
  public:
    explicit CMemoryMailbox(long count)
    {
        for (long number = 1; number <= count; ++number)
        {
            char uid[kUidSize];
            std::snprintf(uid, sizeof uid, "%08lx%08x", static_cast<unsigned long>(number), 0x6b2a1a48u);
            uids.emplace_back(uid);
        }
    }

    int FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size) override
    {
        if (*start)
        {
            *start = 0;
            next = 0;
        }
        if (next >= uids.size())
            return 0;
        std::strcpy(uid, uids[next++].c_str());
        std::strcpy(author, "\"Ann Lindqvist\" <ann.lindqvist@example.net>");
        std::strcpy(subject, "Minutes of Tuesday's meeting");
        std::strcpy(date, "2026/12/21 10:52:37");
        *size = 1400;
        return 1;
    }
    int FetchText(int maxLines, const char* uid, std::string& text, int size) override { return 0; }
    int DeleteMessage(const char* uid) override { return 0; }

  private:
    std::vector<std::string> uids;
    std::size_t next = 0;
};

// The account whose mailbox every benchmark reads.
struct CWalkAccount : CPop3Account
{
    CWalkAccount() { std::strcpy(Name, "Walk"); }
};

// One reading of the mailbox into the list, as a check of the account does
// it; false when the reading ended early.
bool ReadAll(CMailbox& mailbox, CMessageList& messages)
{
    static const CWalkAccount account;
    CCheckProgress progress;
    bool completed = false;
    ReadMailbox(mailbox, account, messages, progress, completed);
    return completed;
}

// Times readInto(list), a check that reads a mailbox of state.range(0)
// messages into the list and tells whether it read them all: the first
// check, into an empty list, or (again) one of the later checks, which meet
// every record again.
template <typename ReadInto> void MeasureChecks(benchmark::State& state, bool again, ReadInto readInto)
{
    CMessageList kept;
    if (again && !readInto(kept))
        state.SkipWithError("the first reading of the mailbox failed");
    for (auto _ : state)
    {
        auto fresh = std::make_unique<CMessageList>();
        if (!readInto(again ? kept : *fresh))
        {
            state.SkipWithError("the reading of the mailbox failed");
            break;
        }
        // A check never deletes the records it made; the run deletes them at its end.
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
    state.counters["messages"] = static_cast<double>(state.range(0));
}

void Bookkeeping(benchmark::State& state, bool again)
{
    CMemoryMailbox mailbox(state.range(0));
    MeasureChecks(state, again, [&mailbox](CMessageList& messages) { return ReadAll(mailbox, messages); });
}

// Over implicit TLS when tls is set, the server's certificate checked
// against the tests' CA.
void Pop3Check(benchmark::State& state, const CTestMailServer& server, bool again, bool tls)
{
    const std::string user = "walk" + std::to_string(state.range(0));
    const char* password = std::getenv("QUORBINET_BENCH_PASSWORD");
    MeasureChecks(state, again,
                  [&](CMessageList& messages)
                  {
                      CPop3Session session(g_activityLog, kSocketTimeoutSecs);
                      if (tls)
                      {
                          session.tls.mode = TlsImplicit;
                          session.tls.caFile = server.CertificateFile("ca.pem");
                      }
                      try
                      {
                          session.Login(server.Host().c_str(), tls ? server.Pop3sPort() : server.Pop3Port(),
                                        user.c_str(), password);
                      }
                      catch (const CSocketException&)
                      {
                          return false;
                      }
                      catch (const CMessageException&)
                      {
                          return false;
                      }
                      return ReadAll(session, messages);
                  });
}

// The counts N of the mailboxes "walkN" on the server.
std::vector<long> ServerMailboxSizes()
{
    std::vector<long> sizes;
    const char* listed = std::getenv("QUORBINET_BENCH_SIZES");
    if (listed == nullptr || std::getenv("QUORBINET_BENCH_PASSWORD") == nullptr)
        return sizes;
    std::istringstream words(listed);
    for (long size = 0; words >> size;)
        sizes.push_back(size);
    return sizes;
}

void Register(const std::string& name, long size, long messagesPerCase,
              std::function<void(benchmark::State&)> run)
{
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Arg(size)
        ->Iterations(Iterations(messagesPerCase, size))
        ->Unit(benchmark::kMillisecond);
}

void RegisterBenchmarks(const CTestMailServer* server)
{
    for (const bool again : {false, true})
    {
        const std::string which = again ? "again" : "first";
        for (const long size : {1000L, 10000L, 100000L})
            Register("Bookkeeping/" + which, size, kMessagesPerBookkeepingCase,
                     [again](benchmark::State& state) { Bookkeeping(state, again); });
        if (server == nullptr)
            continue;
        for (const long size : ServerMailboxSizes())
            for (const bool tls : {false, true})
                Register((tls ? "Pop3TlsCheck/" : "Pop3Check/") + which, size, kMessagesPerServerCase,
                         [server, again, tls](benchmark::State& state)
                         { Pop3Check(state, *server, again, tls); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (StartWinSock(g_activityLog) != 1)
        return 1;
    std::optional<CTestMailServer> server;
    if (std::getenv("QUORBINET_MAILSERVER") != nullptr)
        server = CTestMailServer::FromEnvironment();
    RegisterBenchmarks(server ? &*server : nullptr);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopWinSock();
    return 0;
}
