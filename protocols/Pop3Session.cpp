#include "protocols/Pop3Session.h"

#include "base/ActivityLog.h"
#include "protocols/MessageException.h"
#include "protocols/Pop3Replies.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
const char kLineBreakInLogin[] = "POP3 Login Error: the user name or password contains a line break.";

bool HasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

// Reads the lines of the multi-line response that follows a positive status
// reply, piece by piece, up to the line of one dot that ends it.
class CResponseReader
{
  public:
    explicit CResponseReader(CProtocolSession& protocolSession) : session(protocolSession) {}

    // The next piece, un-stuffed; false at the end of the response.
    bool Next(CResponsePiece* piece)
    {
        session.ReadReply();
        piece->text = session.line;
        piece->startsLine = atLineStart;
        piece->endsLine = session.socket->EndedLine();
        atLineStart = piece->endsLine;
        if (IsEndOfResponse(*piece))
            return false;
        if (piece->startsLine)
            piece->text = Unstuffed(session.line);
        return true;
    }

  private:
    CProtocolSession& session;
    bool atLineStart = true;
};

// Restores a session's logTraffic when it goes out of scope.
class CTrafficLogPause
{
  public:
    explicit CTrafficLogPause(CProtocolSession& protocolSession)
        : session(protocolSession), saved(protocolSession.logTraffic)
    {
        session.logTraffic = 0;
    }
    ~CTrafficLogPause() { session.logTraffic = saved; }
    CTrafficLogPause(const CTrafficLogPause&) = delete;
    CTrafficLogPause& operator=(const CTrafficLogPause&) = delete;

    std::int32_t WasLogging() const { return saved; }

  private:
    CProtocolSession& session;
    std::int32_t saved;
};

// Deletes a session's socket when it goes out of scope.
class CDisconnection
{
  public:
    explicit CDisconnection(CProtocolSession& protocolSession) : session(protocolSession) {}
    ~CDisconnection()
    {
        delete session.socket;
        session.socket = nullptr;
    }
    CDisconnection(const CDisconnection&) = delete;
    CDisconnection& operator=(const CDisconnection&) = delete;

  private:
    CProtocolSession& session;
};
} // namespace

CPop3Session::~CPop3Session()
{
    try
    {
        Logout();
    }
    catch (const CSocketException&)
    {
    }
}

// S: +OK POP3 server ready
// C: USER mrose             S: +OK mrose is a real hoopy frood
// C: PASS secret            S: +OK mrose's maildrop has 2 messages (320 octets)
void CPop3Session::Login(const char* host, unsigned short port, const char* user, const char* password)
{
    if (HasLineBreak(user) || HasLineBreak(password))
        throw CMessageException(Pop3LoginError, kLineBreakInLogin);
    delete socket;
    socket = nullptr; // until the connect succeeds
    socket = CMailSocket::Connect(host, port);
    // A server that greets with -ERR will not serve us: it gets no user name
    // and no password.
    ReadReply();
    if (!IsPositiveReply(line))
        throw CMessageException(Pop3LoginError, nullptr);
    SendFormatted("USER %s", user);
    if (!ReadPositiveReply())
        throw CMessageException(Pop3LoginError, nullptr);
    SendPassword(password);
    if (!ReadPositiveReply())
        throw CMessageException(Pop3LoginError, nullptr);
}

void CPop3Session::SendPassword(const char* password)
{
    const CTrafficLogPause pause(*this);
    SendFormatted("PASS %s", password);
    if (pause.WasLogging())
        g_activityLog.Add("PASS ****");
}

// C: QUIT   S: +OK dewey POP3 server signing off
void CPop3Session::Logout()
{
    if (socket == nullptr)
        return;
    const CDisconnection disconnection(*this);
    SendFormatted("QUIT");
    ReadReply();
}

// C: STAT   S: +OK 2 320
long CPop3Session::MessageCount()
{
    SendFormatted("STAT");
    return ReadPositiveReply() ? ParseMessageCount(line) : 0;
}

int CPop3Session::FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size)
{
    if (*start)
    {
        *start = 0;
        walkCount = MessageCount();
        walkNumber = 1;
    }
    else
        ++walkNumber;
    if (walkNumber > walkCount)
        return 0;

    uid[0] = author[0] = subject[0] = date[0] = '\0';
    *size = 0;
    UniqueId(walkNumber, uid);
    if (!RequestMessage(walkNumber, 0, size))
        return 0;
    const CMessageHeaders headers{author, subject, date};
    CResponseReader reader(*this);
    CResponsePiece piece;
    while (reader.Next(&piece))
    {
        if (piece.startsLine)
            ReadHeaderLine(piece.text, headers);
    }
    // The check sizes the buffer for a message's text by this size, so a TOP
    // reply without one (Dovecot's is a bare "+OK") or a RETR in its place
    // must not leave it at 0.
    if (*size == 0)
        *size = ListedSize(walkNumber);
    return 1;
}

int CPop3Session::FetchText(int maxLines, const char* uid, char* text, int size)
{
    if (size < 1)
        return 0;
    text[0] = '\0';
    long number = 0;
    int unusedSize = 0;
    if (!FindMessageNumber(uid, &number) || !RequestMessage(number, maxLines, &unusedSize))
        return 0;
    CMessageTextCollector collector(text, size);
    CResponseReader reader(*this);
    CResponsePiece piece;
    while (reader.Next(&piece))
        collector.Add(piece);
    collector.Finish();
    return 1;
}

// C: DELE 1   S: +OK message 1 deleted
int CPop3Session::DeleteMessage(const char* uid)
{
    long number = 0;
    if (!FindMessageNumber(uid, &number))
        return 0;
    SendFormatted("DELE %ld", number);
    return ReadPositiveReply();
}

void CPop3Session::SendFormatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    SendCommand();
}

bool CPop3Session::ReadPositiveReply()
{
    try
    {
        ReadReply();
    }
    catch (const CSocketException&)
    {
        return false;
    }
    return IsPositiveReply(line);
}

// C: LIST 2   S: +OK 2 200
std::int32_t CPop3Session::ListedSize(long number)
{
    SendFormatted("LIST %ld", number);
    return ReadPositiveReply() ? ParseListedSize(line) : 0;
}

// C: UIDL 2   S: +OK 2 QhdPYR:00WBw1Ph7x7
void CPop3Session::UniqueId(long number, char* uid)
{
    long listed = 0;
    SendFormatted("UIDL %ld", number);
    if (!ReadPositiveReply() || !ParseUidlLine(ReplyArguments(line), &listed, uid, kUidSize))
        std::snprintf(uid, kUidSize, "%ld", number);
}

// C: UIDL   S: +OK
//           S: 1 whqtswO00WBw418f9t5JxYwZ
//           S: 2 QhdPYR:00WBw1Ph7x7
//           S: .
// A server without UIDL gave the walk message numbers as uids.
bool CPop3Session::FindMessageNumber(const char* uid, long* number)
{
    SendFormatted("UIDL");
    if (!ReadPositiveReply())
        return ParseMessageNumber(uid, number);
    CUidSearch search(uid);
    CResponseReader reader(*this);
    CResponsePiece piece;
    while (reader.Next(&piece))
    {
        if (piece.startsLine)
            search.AddLine(piece.text);
    }
    return search.Result(number);
}

// C: TOP 1 10   S: +OK 1120 octets     (the header, an empty line and the
//                                       first 10 body lines follow, up to ".")
// C: RETR 1     S: +OK 1120 octets     (the whole message follows, up to ".")
// RETR stands in for a server without TOP; the size of its reply is not taken.
bool CPop3Session::RequestMessage(long number, long bodyLines, int* size)
{
    SendFormatted("TOP %ld %ld", number, bodyLines);
    if (ReadPositiveReply())
    {
        *size = ParseMessageSize(line);
        return true;
    }
    SendFormatted("RETR %ld", number);
    return ReadPositiveReply();
}
