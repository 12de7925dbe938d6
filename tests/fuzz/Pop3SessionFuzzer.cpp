// Plays the input, byte for byte, as a POP3 server's side of a session to the
// real session: its line reader on a byte stream that hands the input out in
// receives of varying size, the command engine and the reply parsers. The
// session logs in, walks the mailbox as a check does, fetches the text of the
// first message it met and deletes it, and logs out; the end of the input is
// the server closing the connection. The seeds are the server's side of the
// session tests' dialogues.
//
// Header outputs are allocated at exactly their size, so that the sanitizers
// catch a write past them. A broken contract aborts: an output without its
// terminator, a text too long for its size, a command that is not one line,
// a socket failure that leaves the session unbroken, or traffic on a broken
// session.
#include "base/LogSink.h"
#include "protocols/ByteStream.h"
#include "protocols/MessageException.h"
#include "protocols/Pop3Session.h"
#include "protocols/SocketException.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsTerminatedWithin(const std::vector<char>& buffer)
{
    return std::memchr(buffer.data(), '\0', buffer.size()) != nullptr;
}

class CDiscardingLog : public CLogSink
{
  public:
    void Add(const char*) override {}
    void AddError(const char*) override {}
};

class CInputStream : public CByteStream
{
  public:
    CInputStream(const std::uint8_t* bytes, std::size_t count) : data(bytes), size(count) {}

    // The session whose traffic the stream watches.
    const CProtocolSession* session = nullptr;

    // The first byte of what is left picks how much of it one receive takes
    // (1 to 16 bytes), so that lines fall across receives in every way.
    int Receive(char* buffer, int bufferSize) override
    {
        if (position == size)
            throw CSocketException(SocketReadError, nullptr);
        const std::size_t count = std::min({size - position, static_cast<std::size_t>(bufferSize),
                                            static_cast<std::size_t>(1 + data[position] % 16)});
        std::memcpy(buffer, data + position, count);
        position += count;
        return static_cast<int>(count);
    }

    // One command line, whatever the server sent before it.
    void Send(const char* bytes, std::size_t length) override
    {
        Check(session != nullptr && !session->IsBroken());
        Check(length >= 2 && bytes[length - 2] == '\r' && bytes[length - 1] == '\n');
        const std::string text(bytes, length - 2);
        Check(text.find_first_of("\r\n") == std::string::npos);
    }

  private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// Runs one operation of the session as a caller does: a failure ends it. A
// socket failure must have broken the session.
template <typename Operation> bool Survives(const CPop3Session& session, Operation operation)
{
    try
    {
        operation();
        return true;
    }
    catch (const CSocketException&)
    {
        Check(session.IsBroken());
    }
    catch (const CMessageException&)
    {
    }
    return false;
}

struct CFirstMessage
{
    std::string uid;
    int size = -1;
};

void Walk(CPop3Session& session, CFirstMessage& first)
{
    std::vector<char> uid(kUidSize), author(kAuthorSize), subject(kSubjectSize), date(kDateSize);
    int start = 1;
    int size = 0;
    while (session.FetchNextHeader(&start, uid.data(), author.data(), subject.data(), date.data(), &size))
    {
        Check(IsTerminatedWithin(uid) && IsTerminatedWithin(author) && IsTerminatedWithin(subject) &&
              IsTerminatedWithin(date));
        if (first.size < 0)
            first = {uid.data(), size};
    }
}

void FetchText(CPop3Session& session, const CFirstMessage& first)
{
    if (first.size < 0 || first.size == INT_MAX)
        return;
    std::string text;
    if (session.FetchText(16384, first.uid.c_str(), text, first.size + 1))
        Check(text.size() < static_cast<std::size_t>(first.size) + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDiscardingLog log;
    auto stream = std::make_unique<CInputStream>(data, size);
    CInputStream& watched = *stream;
    CPop3Session session(log, 1);
    session.logTraffic = 1;
    watched.session = &session;

    CFirstMessage first;
    if (Survives(session, [&]
                 { session.LoginOn(std::make_unique<CMailSocket>(std::move(stream)), "alice", "secret"); }))
    {
        Survives(session, [&] { Walk(session, first); });
        if (first.size >= 0)
        {
            Survives(session, [&] { FetchText(session, first); });
            Survives(session, [&] { session.DeleteMessage(first.uid.c_str()); });
        }
    }
    Survives(session, [&] { session.Logout(); });
    Check(!session.IsConnected());
    return 0;
}
