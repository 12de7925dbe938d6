#include "protocols/ImapSession.h"

#include "base/TextHelpers.h"
#include "protocols/HeaderFields.h"
#include "protocols/MessageException.h"
#include "protocols/Pop3Replies.h"
#include "protocols/ServerReply.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

// What the untagged lines of a response and the literals they announce go to.
// A response's first line starts with "* "; after a literal, the rest of its
// line follows as a line of its own, continued. The pieces of a literal are
// those of the lines it holds.
class CUntaggedHandler
{
  public:
    virtual ~CUntaggedHandler() = default;
    virtual void Line(const std::string& line, bool continued) {}
    virtual void LiteralPiece(const CResponsePiece& piece) {}
};

namespace
{
const char kLineBreakInLogin[] = "IMap4 Login Error: the user name or password contains a line break.";
const char kLoginTooLong[] = "IMap4 Login Error: the user name or password is too long.";
constexpr std::size_t kLongestLine = 65536;

// The FETCH responses for one message, picked out by its sequence number, or
// by its UID where a response names one.
class CFetchOf : public CUntaggedHandler
{
  public:
    CFetchOf(ImapNumber wantedNumber, ImapNumber wantedUid) : number(wantedNumber), uid(wantedUid) {}

    void Line(const std::string& line, bool continued) override
    {
        if (!continued)
            ours = IsOurs(line.c_str());
        if (ours)
        {
            answered = true;
            OurLine(line);
        }
    }
    void LiteralPiece(const CResponsePiece& piece) override
    {
        if (ours)
            OurPiece(piece);
    }

    // Whether a FETCH response for the message came.
    bool answered = false;

  protected:
    virtual void OurLine(const std::string& line) {}
    virtual void OurPiece(const CResponsePiece& piece) {}

  private:
    bool IsOurs(const char* line) const
    {
        ImapNumber fetched = 0;
        if (!ParseNumberedResponse(line, "FETCH", &fetched))
            return false;
        ImapNumber fetchedUid = 0;
        if (uid > 0 && ParseFetchedNumber(line, "UID", &fetchedUid))
            return fetchedUid == uid;
        return number > 0 && fetched == number;
    }

    ImapNumber number;
    ImapNumber uid;
    bool ours = false;
};

// The value of a data item that comes as a literal (or as a quoted string,
// cut into lines the same way) into sink.
class CFetchedItem : public CFetchOf
{
  public:
    CFetchedItem(ImapNumber wantedNumber, ImapNumber wantedUid, const char* dataItem,
                 CLiteralLines::Sink sink)
        : CFetchOf(wantedNumber, wantedUid), item(dataItem), pieces(std::move(sink))
    {
    }

    // Whether the item came, NIL counting.
    bool Given() const { return given; }

  private:
    void OurLine(const std::string& line) override
    {
        collecting = false;
        std::string quoted;
        switch (ValueOfItem(line, item, &quoted))
        {
        case FetchedValue::Literal:
            collecting = given = true;
            break;
        case FetchedValue::Quoted:
        {
            given = true;
            CLiteralLines lines(pieces);
            lines.Add(quoted.data(), quoted.size());
            lines.Finish();
            break;
        }
        case FetchedValue::Nil:
            given = true;
            break;
        case FetchedValue::Missing:
            break;
        }
    }
    void OurPiece(const CResponsePiece& piece) override
    {
        if (collecting)
            pieces(piece);
    }

    const char* item;
    CLiteralLines::Sink pieces;
    bool collecting = false;
    bool given = false;
};

// A number item of a FETCH response (UID, RFC822.SIZE).
class CFetchedNumber : public CFetchOf
{
  public:
    CFetchedNumber(ImapNumber wantedNumber, const char* dataItem) : CFetchOf(wantedNumber, 0), item(dataItem)
    {
    }

    bool found = false;
    ImapNumber value = 0;

  private:
    void OurLine(const std::string& line) override
    {
        if (ParseFetchedNumber(line.c_str(), item, &value))
            found = true;
    }

    const char* item;
};

// The FLAGS of a message looked up by UID.
class CFlagsOf : public CFetchOf
{
  public:
    explicit CFlagsOf(ImapNumber wantedUid) : CFetchOf(0, wantedUid) {}

    ImapNumber number = 0;
    bool seen = false;

  private:
    void OurLine(const std::string& line) override
    {
        ParseNumberedResponse(line.c_str(), "FETCH", &number);
        seen = seen || HasSeenFlag(line.c_str());
    }
};

// Whether a "* CAPABILITY" line of a response lists one capability.
class CListedCapability : public CUntaggedHandler
{
  public:
    explicit CListedCapability(const char* wanted) : capability(wanted) {}

    bool found = false;

  private:
    void Line(const std::string& line, bool continued) override
    {
        found = found || (!continued && ListsCapability(line.c_str(), capability));
    }

    const char* capability;
};

// The newest "* 18 EXISTS" of a response, and its UIDVALIDITY.
class CSelectedMailbox : public CUntaggedHandler
{
  public:
    ImapNumber count = 0;
    std::string uidValidity;

  private:
    void Line(const std::string& line, bool continued) override
    {
        if (continued)
            return;
        ImapNumber exists = 0;
        if (ParseNumberedResponse(line.c_str(), "EXISTS", &exists))
            count = exists;
        else
            ParseUidValidity(line.c_str(), &uidValidity);
    }
};

// The UID and the read flag of every message up to the walk's count, by
// sequence number; of several responses for one message the last counts.
class CUidsAndFlags : public CUntaggedHandler
{
  public:
    explicit CUidsAndFlags(long walkCount) : count(walkCount) {}

    std::map<ImapNumber, std::pair<ImapNumber, bool>> messages;

  private:
    void Line(const std::string& line, bool continued) override
    {
        ImapNumber number = 0;
        ImapNumber uid = 0;
        if (!continued && ParseNumberedResponse(line.c_str(), "FETCH", &number) && number <= count &&
            ParseFetchedNumber(line.c_str(), "UID", &uid))
            messages[number] = {uid, HasSeenFlag(line.c_str())};
    }

    long count;
};

// How many messages one window fetches the headers of at most, and the
// longest set of UIDs that one command of it names.
constexpr std::size_t kHeaderWindow = 1000;
constexpr std::size_t kLongestUidSet = 400;
const char kHeaderItem[] = "BODY[HEADER.FIELDS (FROM SUBJECT DATE)]";
} // namespace

// The sizes and header fields of a window's messages, which the responses
// name by sequence number, into their places ahead of the walk.
class CWindowHeaders : public CUntaggedHandler
{
  public:
    explicit CWindowHeaders(std::map<ImapNumber, CHeaderAhead*> wanted) : byNumber(std::move(wanted)) {}

    void Line(const std::string& line, bool continued) override
    {
        if (!continued)
            Begin(line);
        if (current == nullptr)
            return;
        ImapNumber size = 0;
        if (ParseFetchedNumber(line.c_str(), "RFC822.SIZE", &size))
            current->size = static_cast<int>(std::min<ImapNumber>(size, INT32_MAX));
        std::string quoted;
        collecting = false;
        switch (ValueOfItem(line, kHeaderItem, &quoted))
        {
        case FetchedValue::Literal:
            collecting = true;
            break;
        case FetchedValue::Quoted:
        {
            CLiteralLines lines([this](const CResponsePiece& piece) { fields->Add(piece); });
            lines.Add(quoted.data(), quoted.size());
            lines.Finish();
            break;
        }
        case FetchedValue::Nil:
        case FetchedValue::Missing:
            break;
        }
    }
    void LiteralPiece(const CResponsePiece& piece) override
    {
        if (collecting)
            fields->Add(piece);
    }
    // Ends the fields of the last response.
    void Finish() { Begin(""); }

  private:
    // A response is whole once the next one begins.
    void Begin(const std::string& line)
    {
        if (current != nullptr)
            current->complete = true;
        if (fields)
            fields->Finish();
        fields.reset();
        collecting = false;
        ImapNumber number = 0;
        const auto wanted =
            ParseNumberedResponse(line.c_str(), "FETCH", &number) ? byNumber.find(number) : byNumber.end();
        current = wanted == byNumber.end() ? nullptr : wanted->second;
        if (current != nullptr)
            fields = std::make_unique<CHeaderFieldReader>(
                CMessageHeaders{current->author, current->subject, current->date});
    }

    std::map<ImapNumber, CHeaderAhead*> byNumber;
    CHeaderAhead* current = nullptr;
    std::unique_ptr<CHeaderFieldReader> fields;
    bool collecting = false;
};

CImapSession::~CImapSession()
{
    try
    {
        Logout();
    }
    catch (const CSocketException&)
    {
    }
}

void CImapSession::RefuseLineBreak() const
{
    throw CMessageException(Imap4LoginError, kLineBreakInLogin);
}

// S: * OK IMAP4rev1 Service Ready
// C: A0001 LOGIN "alice" "secret"   S: * CAPABILITY IMAP4rev1 IDLE
//                                   S: A0001 OK LOGIN completed
// A server that does not greet with OK will not serve us: it gets no user
// name and no password.
void CImapSession::Authorise(std::unique_ptr<CMailSocket> connection, const char* host, const char* user,
                             const char* password)
{
    Attach(std::move(connection));
    messageCount = 0;
    const std::string greeting = ReadResponseLine("greeting");
    if (!IsReadyGreeting(greeting.c_str()))
        RefuseLogin("connection", greeting.c_str(), password);
    if (tls.mode == TlsStartTls)
        StartTlsWithStartTls(host);
    SendLogin(user, password);
    CUntaggedHandler passedOver;
    if (ReadResponse(passedOver, "reply to LOGIN") != ImapStatus::Ok)
        RefuseLogin("login", line, password);
    SelectInbox();
}

// C: A0001 CAPABILITY   S: * CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED
//                       S: A0001 OK CAPABILITY completed
// C: A0002 STARTTLS     S: A0002 OK Begin TLS negotiation now
//   (the TLS handshake)
// C: A0003 CAPABILITY   S: * CAPABILITY IMAP4rev1 AUTH=PLAIN
//                       S: A0003 OK CAPABILITY completed
// The capabilities are asked again under TLS (RFC 3501 6.2.1): those of the
// plain connection may have been forged on the way. Their answer is read to
// its completion and otherwise not needed.
void CImapSession::StartTlsWithStartTls(const char* host)
{
    if (!OffersStartTls())
        BreakWithoutTls(Imap4LoginError, "IMap4", host, "does not offer STARTTLS");
    SendTagged("STARTTLS");
    CUntaggedHandler passedOver;
    if (ReadResponse(passedOver, "reply to STARTTLS") != ImapStatus::Ok)
        BreakWithoutTls(Imap4LoginError, "IMap4", host, "refused STARTTLS");
    StartTls(host);
    SendTagged("CAPABILITY");
    ReadResponse(passedOver, "reply to CAPABILITY");
}

// A CAPABILITY that the server refuses offers nothing.
bool CImapSession::OffersStartTls()
{
    CListedCapability listed("STARTTLS");
    SendTagged("CAPABILITY");
    return ReadResponse(listed, "reply to CAPABILITY") == ImapStatus::Ok && listed.found;
}

// A session that did not get as far as INBOX has no mailbox to CLOSE: it
// leaves at once.
// The server's own words, the password masked in them, tell the user what to
// change.
void CImapSession::RefuseLogin(const char* refused, const char* reply, const char* password)
{
    char text[256];
    std::snprintf(text, sizeof text, "IMap4 Login Error: the server refused the %s: \"%s\".", refused,
                  QuotedServerReply(reply, password).c_str());
    Disconnect();
    throw CMessageException(Imap4LoginError, text);
}

// C: A0001 LOGIN {5}     S: + Ready for literal data
// C: Zoë "secret"
void CImapSession::SendLogin(const char* user, const char* password)
{
    const CTrafficLogPause pause(*this);
    TakeTag();
    const std::vector<std::string> lines = LoginCommandLines(tag, user, password);
    for (std::size_t index = 0; index < lines.size(); ++index)
    {
        if (lines[index].size() >= sizeof line)
            throw CMessageException(Imap4LoginError, kLoginTooLong);
        if (index > 0)
            AwaitContinuation();
        CopyText(line, lines[index].c_str(), sizeof line);
        SendCommand();
    }
    if (pause.WasLogging())
    {
        char masked[sizeof line];
        std::snprintf(masked, sizeof masked, "%s LOGIN %.256s ******", tag, user);
        logSink.Add(masked);
    }
}

// Untagged lines may come before the request; a completion in its place
// refuses the login.
void CImapSession::AwaitContinuation()
{
    for (;;)
    {
        const std::string text = ReadResponseLine("reply to LOGIN");
        if (IsContinuationRequest(text.c_str()))
            return;
        if (TaggedText(text.c_str(), tag) != nullptr)
            RefuseLogin("login", text.c_str(), nullptr);
        if (!IsUntagged(text.c_str()))
            BreakOnNonsense("reply to LOGIN");
        CUntaggedHandler passedOver;
        ReadUntagged(text, passedOver, "reply to LOGIN");
    }
}

// C: A0002 SELECT INBOX   S: * 18 EXISTS
//                         S: * FLAGS (\Answered \Flagged \Deleted \Seen \Draft)
//                         S: A0002 OK [READ-WRITE] SELECT completed
void CImapSession::SelectInbox()
{
    SendTagged("SELECT INBOX");
    CSelectedMailbox selected;
    if (ReadResponse(selected, "reply to SELECT") != ImapStatus::Ok)
        ThrowRefusal("to open INBOX", line);
    messageCount = static_cast<std::int32_t>(std::min<ImapNumber>(selected.count, INT32_MAX));
    uidValidity = selected.uidValidity;
}

// C: A0009 CLOSE   S: A0009 OK CLOSE completed
// A broken session gets no CLOSE: its server is gone, or it answers something
// else. One that answers CLOSE with nonsense is left all the same.
void CImapSession::Logout()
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
        SendTagged("CLOSE");
        CUntaggedHandler passedOver;
        ReadResponse(passedOver, "reply to CLOSE");
    }
    catch (const CSocketException&)
    {
        Disconnect();
        throw;
    }
    catch (const CMessageException&)
    {
    }
    Disconnect();
}

int CImapSession::FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size)
{
    if (*start)
    {
        ThrowIfBroken();
        *start = 0;
        walkCount = MessageCount();
        walkNumber = 0;
        walkPosition = 0;
        ahead.Clear();
        walkIsListed = knownMessages != nullptr && TakeUidListing();
    }
    return walkIsListed ? FetchNextListed(uid, author, subject, date, size)
                        : FetchNextNumbered(uid, author, subject, date, size);
}

int CImapSession::FetchNextNumbered(char* uid, char* author, char* subject, char* date, int* size)
{
    ThrowIfBroken();
    if (++walkNumber > walkCount)
        return 0;
    uid[0] = author[0] = subject[0] = date[0] = '\0';
    *size = 0;
    FetchHeader(walkNumber, author, subject, date);
    FillMissingFields(author, subject, date);
    FetchUid(walkNumber, uid);
    FetchSize(walkNumber, size);
    return 1;
}

bool CImapSession::IsKnown(const char* uid) const
{
    return knownMessages != nullptr && knownMessages->IsKnown(uid);
}

// C: A0003 UID FETCH 1:* (UID FLAGS)   S: * 1 FETCH (UID 17 FLAGS (\Seen))
//                                      S: * 2 FETCH (UID 18 FLAGS ())
//                                      S: A0003 OK FETCH completed
// False when the server refuses it. An empty INBOX is not asked.
bool CImapSession::TakeUidListing()
{
    knownMessages->TakeUidGeneration(uidValidity.c_str());
    listing.clear();
    if (walkCount == 0)
        return true;
    CUidsAndFlags listed(walkCount);
    SendTagged("UID FETCH 1:* (UID FLAGS)");
    if (ReadResponse(listed, "reply to UID FETCH") != ImapStatus::Ok)
        return false;
    for (const auto& [number, message] : listed.messages)
        listing.push_back({number, message.first, message.second});
    return true;
}

// The messages in the order of their sequence numbers.
int CImapSession::FetchNextListed(char* uid, char* author, char* subject, char* date, int* size)
{
    if (ahead.headers.empty())
        ThrowIfBroken();
    if (walkPosition >= listing.size())
        return 0;
    const CFoundMessage& message = listing[walkPosition];
    std::snprintf(uid, kUidSize, "%lld", static_cast<long long>(message.uid));
    author[0] = subject[0] = date[0] = '\0';
    *size = 0;
    const CHeadersAhead::Step step = ahead.At(walkPosition, message.seen || IsKnown(uid));
    if (step == CHeadersAhead::Step::Read)
        ReadAhead();
    ++walkPosition;
    if (step == CHeadersAhead::Step::PassOver)
        return 1;
    ahead.TakeNext(author, subject, date, size);
    FillMissingFields(author, subject, date);
    return 1;
}

// C: A0004 UID FETCH 17,19:20 (RFC822.SIZE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])
// S: * 1 FETCH (UID 17 RFC822.SIZE 420 BODY[HEADER.FIELDS (FROM SUBJECT DATE)] {62}
// S: From: Ann <ann@example.org>         (62 octets)
// S: )
// S: A0004 OK FETCH completed
// The unread messages that are not known, from the walk's position on, as
// many as a window and its command take. A failure ends the window at the
// first message it left without its header; those before it stay.
void CImapSession::ReadAhead()
{
    std::vector<ImapNumber> uids;
    std::map<ImapNumber, CHeaderAhead*> byNumber;
    char uid[kUidSize];
    for (std::size_t position = walkPosition; position < listing.size() && uids.size() < kHeaderWindow;
         ++position)
    {
        const CFoundMessage& message = listing[position];
        std::snprintf(uid, sizeof uid, "%lld", static_cast<long long>(message.uid));
        if (position != walkPosition && (message.seen || IsKnown(uid)))
            continue;
        if (!uids.empty() && message.uid <= uids.back())
            break;
        uids.push_back(message.uid);
        // Only a UID that starts a run makes the set much longer.
        const bool startsRun = uids.size() > 1 && message.uid != uids[uids.size() - 2] + 1;
        if (startsRun && UidSet(uids).size() > kLongestUidSet)
        {
            uids.pop_back();
            break;
        }
        byNumber[message.number] = &ahead.Add(position);
    }
    CWindowHeaders window(byNumber);
    try
    {
        SendTagged("UID FETCH %s (RFC822.SIZE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])",
                   UidSet(uids).c_str());
        const ImapStatus status = ReadResponse(window, "reply to UID FETCH");
        window.Finish();
        if (status != ImapStatus::Ok)
            ThrowRefusal("to give a message's header", line);
    }
    catch (...)
    {
        // A refusal leaves the stream in step, and no header counts; a
        // broken stream keeps those that came whole.
        std::deque<CHeaderAhead>& headers = ahead.headers;
        const auto failed = IsBroken()
                                ? std::find_if(headers.begin(), headers.end(),
                                               [](const CHeaderAhead& header) { return !header.complete; })
                                : headers.begin();
        if (failed == headers.end())
            return;
        failed->failure = std::current_exception();
        headers.erase(failed + 1, headers.end());
    }
}

// A message without From, Subject or Date.
void CImapSession::FillMissingFields(char* author, char* subject, char* date)
{
    if (author[0] == '\0')
        CopyText(author, "Unknown", kAuthorSize);
    if (subject[0] == '\0')
        CopyText(subject, "None", kSubjectSize);
    if (date[0] == '\0')
        CopyText(date, "0000/00/00 00:00:00", kDateSize);
}

// C: A0003 FETCH 1 RFC822.HEADER   S: * 1 FETCH (RFC822.HEADER {342}
//                                  S: From: Ann <ann@example.org>
//                                  S: ...                          (342 octets)
//                                  S: )
//                                  S: A0003 OK FETCH completed
void CImapSession::FetchHeader(long number, char* author, char* subject, char* date)
{
    CHeaderFieldReader fields({author, subject, date});
    CFetchedItem header(number, 0, "RFC822.HEADER",
                        [&fields](const CResponsePiece& piece) { fields.Add(piece); });
    SendTagged("FETCH %ld RFC822.HEADER", number);
    if (ReadResponse(header, "reply to FETCH") != ImapStatus::Ok)
        ThrowRefusal("to give a message's header", line);
    fields.Finish();
}

// C: A0004 FETCH 1 UID   S: * 1 FETCH (UID 17)
//                        S: A0004 OK FETCH completed
void CImapSession::FetchUid(long number, char* uid)
{
    CFetchedNumber fetched(number, "UID");
    SendTagged("FETCH %ld UID", number);
    if (ReadResponse(fetched, "reply to FETCH") != ImapStatus::Ok)
        ThrowRefusal("to give a message's UID", line);
    if (!fetched.found)
        ThrowRefusal("to give a message's UID", "no UID in its answer");
    std::snprintf(uid, kUidSize, "%lld", static_cast<long long>(fetched.value));
}

// C: A0005 FETCH 1 RFC822.SIZE   S: * 1 FETCH (RFC822.SIZE 420)
//                                S: A0005 OK FETCH completed
void CImapSession::FetchSize(long number, int* size)
{
    CFetchedNumber fetched(number, "RFC822.SIZE");
    SendTagged("FETCH %ld RFC822.SIZE", number);
    if (ReadResponse(fetched, "reply to FETCH") != ImapStatus::Ok)
        ThrowRefusal("to give a message's size", line);
    *size = static_cast<int>(std::min<ImapNumber>(fetched.value, INT32_MAX));
}

// C: A0006 UID FETCH 17 RFC822.TEXT   S: * 3 FETCH (UID 17 RFC822.TEXT {120}
//                                     S: ...                        (120 octets)
//                                     S: )
//                                     S: A0006 OK FETCH completed
int CImapSession::FetchText(int maxLines, const char* uid, std::string& text, int size)
{
    text.clear();
    if (size < 1)
        return 0;
    CFoundMessage found{};
    if (!FindMessage(uid, &found))
        return 0;
    CMessageTextCollector collector(text, size, CMessageTextCollector::Start::AtBody, maxLines);
    CFetchedItem body(found.number, found.uid, "RFC822.TEXT",
                      [&collector](const CResponsePiece& piece) { collector.Add(piece); });
    SendTagged("UID FETCH %lld RFC822.TEXT", static_cast<long long>(found.uid));
    const ImapStatus status = ReadResponse(body, "reply to FETCH");
    collector.Finish();
    if (!found.seen)
        MarkUnread(found.uid);
    return status == ImapStatus::Ok && body.Given();
}

// C: A0007 UID STORE 17 -FLAGS.SILENT (\Seen)   S: A0007 OK STORE completed
void CImapSession::MarkUnread(ImapNumber uid)
{
    SendTagged("UID STORE %lld -FLAGS.SILENT (\\Seen)", static_cast<long long>(uid));
    CUntaggedHandler passedOver;
    ReadResponse(passedOver, "reply to STORE");
}

// C: A0008 UID STORE 17 +FLAGS (\Deleted)   S: * 3 FETCH (UID 17 FLAGS (\Deleted))
//                                           S: A0008 OK STORE completed
int CImapSession::DeleteMessage(const char* uid)
{
    CFoundMessage found{};
    if (!FindMessage(uid, &found))
        return 0;
    CFetchOf stored(found.number, found.uid);
    SendTagged("UID STORE %lld +FLAGS (\\Deleted)", static_cast<long long>(found.uid));
    return ReadResponse(stored, "reply to STORE") == ImapStatus::Ok && stored.answered;
}

int CImapSession::IsUnread(const char* uid)
{
    ImapNumber wanted = 0;
    if (walkIsListed && walkPosition > 0 && walkPosition <= listing.size() && ParseUid(uid, &wanted) &&
        listing[walkPosition - 1].uid == wanted)
        return !listing[walkPosition - 1].seen;
    CFoundMessage found{};
    return FindMessage(uid, &found) && !found.seen;
}

// C: A0005 UID FETCH 17 FLAGS   S: * 3 FETCH (UID 17 FLAGS (\Seen))
//                               S: A0005 OK FETCH completed
// A uid that is not a UID the walk handed out is not looked up.
bool CImapSession::FindMessage(const char* uid, CFoundMessage* found)
{
    ImapNumber wanted = 0;
    if (!ParseUid(uid, &wanted))
        return false;
    CFlagsOf flags(wanted);
    SendTagged("UID FETCH %lld FLAGS", static_cast<long long>(wanted));
    if (ReadResponse(flags, "reply to UID FETCH") != ImapStatus::Ok || !flags.answered)
        return false;
    *found = {flags.number, wanted, flags.seen};
    return true;
}

void CImapSession::TakeTag()
{
    FormatTag(tagLetter, nextTag, tag);
    lastTag = nextTag;
    nextTag = static_cast<std::int16_t>(FollowingTagNumber(nextTag));
}

void CImapSession::SendTagged(const char* format, ...)
{
    TakeTag();
    const int tagLength = std::snprintf(line, sizeof line, "%s ", tag);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + tagLength, sizeof line - static_cast<std::size_t>(tagLength), format, arguments);
    va_end(arguments);
    SendCommand();
}

// Reads up to the tagged completion of the command last sent and returns its
// status; the line stays in line, as far as it fits.
ImapStatus CImapSession::ReadResponse(CUntaggedHandler& handler, const char* answering)
{
    for (;;)
    {
        const std::string text = ReadResponseLine(answering);
        if (const char* completion = TaggedText(text.c_str(), tag))
        {
            const ImapStatus status = StatusOfText(completion);
            if (status == ImapStatus::Malformed)
                BreakOnNonsense(answering);
            CopyText(line, text.c_str(), sizeof line);
            return status;
        }
        if (!IsUntagged(text.c_str()))
            BreakOnNonsense(answering);
        ReadUntagged(text, handler, answering);
    }
}

// One untagged response from its first line, with the literals it announces
// and the rest of its line after each.
void CImapSession::ReadUntagged(std::string text, CUntaggedHandler& handler, const char* answering)
{
    for (bool continued = false;; continued = true)
    {
        handler.Line(text, continued);
        const long long length = LiteralLength(text);
        if (length == kNoLiteral)
            return;
        if (length == kBadLiteral)
            BreakOnNonsense(answering);
        ReadLiteralLines(length, handler);
        text = ReadResponseLine(answering);
    }
}

void CImapSession::ReadLiteralLines(long long length, CUntaggedHandler& handler)
{
    CLiteralLines lines(
        [this, &handler](const CResponsePiece& piece)
        {
            if (logTraffic)
                logSink.Add(piece.text);
            handler.LiteralPiece(piece);
        });
    char bytes[4096];
    while (length > 0)
    {
        const int wanted = length < static_cast<long long>(sizeof bytes) ? static_cast<int>(length)
                                                                         : static_cast<int>(sizeof bytes);
        const int received = ReadLiteral(bytes, wanted);
        lines.Add(bytes, static_cast<std::size_t>(received));
        length -= received;
    }
    lines.Finish();
}

// A whole line, however many pieces the reader returns it in.
std::string CImapSession::ReadResponseLine(const char* answering)
{
    ReadReply();
    std::string text = line;
    while (!socket->EndedLine())
    {
        ReadReply();
        text += line;
        if (text.size() > kLongestLine)
            BreakOnNonsense(answering);
    }
    return text;
}

void CImapSession::BreakOnNonsense(const char* answering)
{
    char text[128];
    std::snprintf(text, sizeof text, "General IMap4 Error: the server's %s could not be understood.",
                  answering);
    Break(CMessageException(GeneralImap4Error, text));
}

// After a completion other than OK, which the text quotes as far as a log
// line shows it.
void CImapSession::ThrowRefusal(const char* refused, const char* reply)
{
    char text[512];
    std::snprintf(text, sizeof text, "General IMap4 Error: the server refused %.64s: %s", refused,
                  QuotedServerReply(reply, nullptr).c_str());
    throw CMessageException(GeneralImap4Error, text);
}
