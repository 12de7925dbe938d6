// What the session fuzz targets share: the input played, byte for byte, as a
// server's side of a session to the real line reader, and a caller's use of
// the mailbox the session opens. A broken contract aborts.
#ifndef QUORBINET_TESTS_FUZZ_SERVERINPUT_H
#define QUORBINET_TESTS_FUZZ_SERVERINPUT_H

#include "base/LogSink.h"
#include "protocols/ByteStream.h"
#include "protocols/Mailbox.h"
#include "protocols/MessageException.h"
#include "protocols/SocketException.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

inline bool IsTerminatedWithin(const std::vector<char>& buffer)
{
    return std::memchr(buffer.data(), '\0', buffer.size()) != nullptr;
}

class CDiscardingLog : public CLogSink
{
  public:
    void Add(const char*) override {}
    void AddError(const char*) override {}
};

// The end of the input is the server closing the connection. Every send must
// be whole command lines (a pipelined window holds several), sent on a
// session that is not broken.
class CServerInput : public CByteStream
{
  public:
    // The session whose traffic the stream watches.
    CServerInput(const std::uint8_t* bytes, std::size_t count, const CProtocolSession& watched)
        : session(watched), data(bytes), size(count)
    {
    }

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

    // Command lines, whatever the server sent before them.
    void Send(const char* bytes, std::size_t length) override
    {
        Check(!session.IsBroken());
        Check(length >= 2 && bytes[length - 2] == '\r' && bytes[length - 1] == '\n');
        const std::string text(bytes, length);
        for (std::size_t start = 0; start < length;)
        {
            const std::size_t end = text.find("\r\n", start);
            Check(text.find_first_of("\r\n", start) == end);
            start = end + 2;
        }
    }

  private:
    const CProtocolSession& session;
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// Runs one operation of the session as a caller does: a failure ends it. A
// socket failure must have broken the session.
template <typename Operation> bool Survives(const CProtocolSession& session, Operation operation)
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

// Header outputs are allocated at exactly their size, so that the sanitizers
// catch a write past them; each must hold its terminator, and checkUid sees
// every uid.
template <typename UidCheck> void WalkMailbox(CMailbox& mailbox, CFirstMessage& first, UidCheck checkUid)
{
    std::vector<char> uid(kUidSize), author(kAuthorSize), subject(kSubjectSize), date(kDateSize);
    int start = 1;
    int size = 0;
    while (mailbox.FetchNextHeader(&start, uid.data(), author.data(), subject.data(), date.data(), &size))
    {
        Check(IsTerminatedWithin(uid) && IsTerminatedWithin(author) && IsTerminatedWithin(subject) &&
              IsTerminatedWithin(date));
        checkUid(uid.data());
        if (first.size < 0)
            first = {uid.data(), size};
    }
}

// A text must stay shorter than the size it was given.
inline void FetchFirstText(CMailbox& mailbox, const CFirstMessage& first)
{
    if (first.size < 0 || first.size == INT_MAX)
        return;
    std::string text;
    if (mailbox.FetchText(16384, first.uid.c_str(), text, first.size + 1))
        Check(text.size() < static_cast<std::size_t>(first.size) + 1);
}

// A list that knows the uids of odd length, so that walks both fetch and
// pass over messages.
class COddLengthKnown : public CKnownMessages
{
  public:
    bool IsKnown(const char* uid) const override { return std::strlen(uid) % 2 == 1; }
    void TakeUidGeneration(const char*) override {}
};

// A check, then the preview and the delete of the first message it met, and
// the logout, after which the session must be disconnected.
template <typename UidCheck> void UseMailbox(CMailboxSession& session, bool loggedIn, UidCheck checkUid)
{
    CFirstMessage first;
    COddLengthKnown known;
    session.SetKnownMessages(&known);
    if (loggedIn)
    {
        Survives(session, [&] { WalkMailbox(session, first, checkUid); });
        if (first.size >= 0)
        {
            Survives(session, [&] { session.IsUnread(first.uid.c_str()); });
            Survives(session, [&] { FetchFirstText(session, first); });
            Survives(session, [&] { session.DeleteMessage(first.uid.c_str()); });
        }
    }
    Survives(session, [&] { session.Logout(); });
    Check(!session.IsConnected());
    session.SetKnownMessages(nullptr);
}

// A Session logged in as alice over a Stream of the input, whose mailbox is
// then used.
template <typename Session, typename Stream, typename UidCheck>
void PlaySession(const std::uint8_t* data, std::size_t size, UidCheck checkUid)
{
    CDiscardingLog log;
    Session session(log, 1);
    session.logTraffic = 1;
    auto stream = std::make_unique<Stream>(data, size, session);
    const bool loggedIn =
        Survives(session, [&]
                 { session.LoginOn(std::make_unique<CMailSocket>(std::move(stream)), "alice", "secret"); });
    UseMailbox(session, loggedIn, checkUid);
}

#endif
