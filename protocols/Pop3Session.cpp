#include "protocols/Pop3Session.h"

#include "protocols/HeaderFields.h"
#include "protocols/MessageException.h"
#include "protocols/Pop3Replies.h"
#include "protocols/ServerReply.h"

#include "base/TextHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// The most TOP commands that go out together: a window of them takes about a
// kilobyte, and their replies are read while the server sends them.
constexpr std::size_t kTopWindow = 100;

const char kLineBreakInLogin[] = "POP3 Login Error: the user name or password contains a line break.";

// The server's own words, the password masked in them, tell the user what to
// change.
[[noreturn]] void RefuseLogin(const char* refused, const char* reply, const char* password)
{
    char text[256];
    std::snprintf(text, sizeof text, "POP3 Login Error: the server refused the %s: \"%s\".", refused,
                  QuotedServerReply(reply, password).c_str());
    throw CMessageException(Pop3LoginError, text);
}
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

void CPop3Session::RefuseLineBreak() const
{
    throw CMessageException(Pop3LoginError, kLineBreakInLogin);
}

// S: +OK POP3 server ready
// C: USER mrose             S: +OK mrose is a real hoopy frood
// C: PASS secret            S: +OK mrose's maildrop has 2 messages (320 octets)
void CPop3Session::Authorise(std::unique_ptr<CMailSocket> connection, const char* host, const char* user,
                             const char* password)
{
    Attach(std::move(connection));
    capabilitiesAsked = false;
    walkIsListed = false;
    ahead.Clear();
    // A server that greets with -ERR will not serve us: it gets no user name
    // and no password.
    if (!ReadStatus("greeting"))
        RefuseLogin("connection", line, password);
    if (tls.mode == TlsStartTls)
        StartTlsWithStls(host);
    SendFormatted("USER %s", user);
    if (!ReadStatus("reply to USER"))
        RefuseLogin("user name", line, password);
    SendPassword(password);
    if (!ReadStatus("reply to PASS"))
        RefuseLogin("password", line, password);
}

// C: CAPA   S: +OK Capability list follows
//           S: STLS
//           S: .
// C: STLS   S: +OK Begin TLS negotiation
//   (the TLS handshake)
// C: CAPA   S: +OK ...
// The capabilities are asked again under TLS: those of the plain connection
// may have been forged on the way. The second list is read to its end and
// otherwise not needed.
void CPop3Session::StartTlsWithStls(const char* host)
{
    if (!OffersStls())
        BreakWithoutTls(Pop3LoginError, "POP3", host, "does not offer STLS");
    SendFormatted("STLS");
    if (!ReadStatus("reply to STLS"))
        BreakWithoutTls(Pop3LoginError, "POP3", host, "refused STLS");
    StartTls(host);
    bool offeredAgain = false;
    ReadCapabilities(&offeredAgain);
}

bool CPop3Session::OffersStls()
{
    bool offered = false;
    return ReadCapabilities(&offered) && offered;
}

// Notes whether PIPELINING is listed, and sets *stls when STLS is. False
// when the server refuses CAPA.
bool CPop3Session::ReadCapabilities(bool* stls)
{
    capabilitiesAsked = true;
    pipelining = false;
    SendFormatted("CAPA");
    if (!ReadStatus("reply to CAPA"))
        return false;
    CResponsePiece piece;
    while (ReadResponsePiece(&piece))
    {
        if (!piece.startsLine)
            continue;
        *stls = *stls || IsStlsCapability(piece.text);
        pipelining = pipelining || IsPipeliningCapability(piece.text);
    }
    return true;
}

void CPop3Session::SendPassword(const char* password)
{
    const CTrafficLogPause pause(*this);
    SendFormatted("PASS %s", password);
    if (pause.WasLogging())
        logSink.Add("PASS ****");
}

// C: QUIT   S: +OK dewey POP3 server signing off
// A broken session gets no QUIT: its server is gone, or it answers something
// else, and would only make us wait once more for nothing.
void CPop3Session::Logout()
{
    if (!IsConnected())
        return;
    if (IsBroken())
    {
        Disconnect();
        return;
    }
    try
    {
        SendFormatted("QUIT");
        ReadReply();
    }
    catch (const CSocketException&)
    {
        Disconnect();
        throw;
    }
    Disconnect();
}

// C: STAT   S: +OK 2 320
long CPop3Session::MessageCount()
{
    SendFormatted("STAT");
    if (!ReadStatus("reply to STAT"))
        ThrowRefusal("to count the messages");
    long count = 0;
    if (!ParseMessageCount(line, &count))
        BreakOnNonsense("reply to STAT");
    return count;
}

int CPop3Session::FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size)
{
    if (*start)
    {
        ThrowIfBroken();
        *start = 0;
        ahead.Clear();
        walkPosition = 0;
        walkIsListed = knownMessages != nullptr && TakeListings();
        if (!walkIsListed)
        {
            walkCount = MessageCount();
            walkNumber = 0;
        }
    }
    return walkIsListed ? FetchNextListed(uid, author, subject, date, size)
                        : FetchNextNumbered(uid, author, subject, date, size);
}

int CPop3Session::FetchNextNumbered(char* uid, char* author, char* subject, char* date, int* size)
{
    ThrowIfBroken();
    if (++walkNumber > walkCount)
        return 0;
    uid[0] = author[0] = subject[0] = date[0] = '\0';
    *size = 0;
    UniqueId(walkNumber, uid);
    if (IsKnown(uid))
        return 1;
    if (!RequestMessage(walkNumber, 0, size))
        RefuseMessage(walkNumber);
    ReadHeaderFields(author, subject, date);
    // The check sizes the buffer for a message's text by this size, so a TOP
    // reply without one (Dovecot's is a bare "+OK") or a RETR in its place
    // must not leave it at 0.
    if (*size == 0)
        *size = ListedSize(walkNumber);
    return 1;
}

bool CPop3Session::IsKnown(const char* uid) const
{
    return knownMessages != nullptr && knownMessages->IsKnown(uid);
}

// C: UIDL   S: +OK                                C: LIST   S: +OK 2 messages
//           S: 1 whqtswO00WBw418f9t5JxYwZ                   S: 1 120
//           S: 2 QhdPYR:00WBw1Ph7x7                         S: 2 200
//           S: .                                            S: .
// False when the server refuses either.
bool CPop3Session::TakeListings()
{
    if (!capabilitiesAsked)
    {
        bool unusedStls = false;
        ReadCapabilities(&unusedStls);
    }
    uids = CUidListing();
    sizes.clear();
    SendFormatted("UIDL");
    if (!ReadStatus("reply to UIDL"))
        return false;
    CResponsePiece piece;
    while (ReadResponsePiece(&piece))
    {
        if (piece.startsLine)
            uids.AddLine(piece.text);
    }
    SendFormatted("LIST");
    if (!ReadStatus("reply to LIST"))
        return false;
    while (ReadResponsePiece(&piece))
    {
        CListedSize listedSize{};
        if (piece.startsLine && ParseListLine(piece.text, &listedSize.number, &listedSize.size))
            sizes.push_back(listedSize);
    }
    return true;
}

// A message that the listing gives no id for has its number as uid.
void CPop3Session::ListedUid(long number, char* uid) const
{
    if (const char* listedUid = uids.UidOf(number))
        CopyText(uid, listedUid, kUidSize);
    else
        std::snprintf(uid, kUidSize, "%ld", number);
}

// The messages in the order of the LIST listing.
int CPop3Session::FetchNextListed(char* uid, char* author, char* subject, char* date, int* size)
{
    if (ahead.headers.empty())
        ThrowIfBroken();
    if (walkPosition >= sizes.size())
        return 0;
    const CListedSize& message = sizes[walkPosition];
    ListedUid(message.number, uid);
    author[0] = subject[0] = date[0] = '\0';
    *size = message.size;
    const CHeadersAhead::Step step = ahead.At(walkPosition, IsKnown(uid));
    if (step == CHeadersAhead::Step::Read)
        ReadAhead();
    ++walkPosition;
    if (step != CHeadersAhead::Step::PassOver)
        ahead.TakeNext(author, subject, date, size);
    return 1;
}

// The headers of the unknown messages from the walk's position on, as many
// as one window takes.
void CPop3Session::ReadAhead()
{
    const std::size_t most = pipelining ? kTopWindow : 1;
    std::vector<std::size_t> window;
    char uid[kUidSize];
    for (std::size_t position = walkPosition; position < sizes.size() && window.size() < most; ++position)
    {
        ListedUid(sizes[position].number, uid);
        if (position == walkPosition || !IsKnown(uid))
            window.push_back(position);
    }
    ReadWindow(window);
}

// C: TOP 1 0   S: +OK 120 octets   (the header and an empty line, up to ".")
// C: TOP 2 0   S: -ERR no TOP
// C: RETR 2    S: +OK              (the whole message, up to ".")
// The replies come in the order of the commands. The first failure ends the
// window; the headers before it stay.
void CPop3Session::ReadWindow(const std::vector<std::size_t>& window)
{
    for (const std::size_t position : window)
    {
        std::snprintf(line, sizeof line, "TOP %ld 0", sizes[position].number);
        QueueCommand();
    }
    SendQueued();
    for (const std::size_t position : window)
    {
        CHeaderAhead& header = ahead.Add(position);
        try
        {
            ReadTopReply(header);
        }
        catch (...)
        {
            header.failure = std::current_exception();
            break;
        }
    }
    RetrieveRefused();
}

void CPop3Session::ReadTopReply(CHeaderAhead& header)
{
    if (!ReadStatus("reply to TOP"))
        return;
    header.size = ParseMessageSize(line);
    ReadHeaderFields(header.author, header.subject, header.date);
    header.complete = true;
}

// RETR in place of TOP, once the window's replies are all read; a message
// that it cannot give either ends the window there.
void CPop3Session::RetrieveRefused()
{
    std::deque<CHeaderAhead>& headers = ahead.headers;
    for (std::size_t i = 0; i < headers.size() && !headers[i].failure; ++i)
    {
        CHeaderAhead& header = headers[i];
        if (header.complete)
            continue;
        const long number = sizes[header.position].number;
        try
        {
            SendFormatted("RETR %ld", number);
            if (!ReadStatus("reply to RETR"))
                RefuseMessage(number);
            ReadHeaderFields(header.author, header.subject, header.date);
            header.complete = true;
        }
        catch (...)
        {
            header.failure = std::current_exception();
            headers.resize(i + 1);
        }
    }
}

void CPop3Session::ReadHeaderFields(char* author, char* subject, char* date)
{
    CHeaderFieldReader fields({author, subject, date});
    CResponsePiece piece;
    while (ReadResponsePiece(&piece))
        fields.Add(piece);
    fields.Finish();
}

void CPop3Session::RefuseMessage(long number)
{
    char refused[64];
    std::snprintf(refused, sizeof refused, "to give message %ld", number);
    ThrowRefusal(refused);
}

int CPop3Session::FetchText(int maxLines, const char* uid, std::string& text, int size)
{
    text.clear();
    if (size < 1)
        return 0;
    long number = 0;
    int unusedSize = 0;
    if (!FindMessageNumber(uid, &number) || !RequestMessage(number, maxLines, &unusedSize))
        return 0;
    CMessageTextCollector collector(text, size);
    CResponsePiece piece;
    while (ReadResponsePiece(&piece))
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
    return ReadStatus("reply to DELE");
}

void CPop3Session::SendFormatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    SendCommand();
}

// True for +OK, false for -ERR. answering names the exchange for the text of
// a reply that is neither.
bool CPop3Session::ReadStatus(const char* answering)
{
    const bool wholeLine = ReadReply();
    const Pop3Status status = StatusOfReply(line);
    if (!wholeLine || status == Pop3Status::Malformed)
        BreakOnNonsense(answering);
    return status == Pop3Status::Positive;
}

void CPop3Session::BreakOnNonsense(const char* answering)
{
    char text[128];
    std::snprintf(text, sizeof text, "General POP3 Error: the server's %s could not be understood.",
                  answering);
    Break(CMessageException(GeneralPop3Error, text));
}

// After a negative reply, which the text quotes as far as a log line shows it.
void CPop3Session::ThrowRefusal(const char* refused)
{
    char text[512];
    std::snprintf(text, sizeof text, "General POP3 Error: the server refused %.64s: %s", refused,
                  QuotedServerReply(line, nullptr).c_str());
    throw CMessageException(GeneralPop3Error, text);
}

// C: LIST 2   S: +OK 2 200
std::int32_t CPop3Session::ListedSize(long number)
{
    SendFormatted("LIST %ld", number);
    return ReadStatus("reply to LIST") ? ParseListedSize(line) : 0;
}

// C: UIDL 2   S: +OK 2 QhdPYR:00WBw1Ph7x7
// A reply for another message than the one asked for answers an earlier
// command: the stream is out of step.
void CPop3Session::UniqueId(long number, char* uid)
{
    long listed = 0;
    SendFormatted("UIDL %ld", number);
    if (!ReadStatus("reply to UIDL") || !ParseUidlLine(ReplyArguments(line), &listed, uid, kUidSize))
    {
        std::snprintf(uid, kUidSize, "%ld", number);
        return;
    }
    if (listed != number)
        BreakOnNonsense("reply to UIDL");
}

// C: UIDL   S: +OK
//           S: 1 whqtswO00WBw418f9t5JxYwZ
//           S: 2 QhdPYR:00WBw1Ph7x7
//           S: .
// A server without UIDL gave the walk message numbers as uids. The listing of
// a walk that took one stands for the server's.
bool CPop3Session::FindMessageNumber(const char* uid, long* number)
{
    if (walkIsListed)
        return uids.NumberOf(uid, number);
    SendFormatted("UIDL");
    if (!ReadStatus("reply to UIDL"))
        return ParseMessageNumber(uid, number);
    CUidSearch search(uid);
    CResponsePiece piece;
    while (ReadResponsePiece(&piece))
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
    if (ReadStatus("reply to TOP"))
    {
        *size = ParseMessageSize(line);
        return true;
    }
    SendFormatted("RETR %ld", number);
    return ReadStatus("reply to RETR");
}
