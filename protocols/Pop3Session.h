// The POP3 reader of a POP3 account's mailbox.
#ifndef QUORBINET_PROTOCOLS_POP3SESSION_H
#define QUORBINET_PROTOCOLS_POP3SESSION_H

#include "protocols/Mailbox.h"

#include "protocols/HeadersAhead.h"
#include "protocols/Pop3Replies.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Every command is formatted into line and sent with SendCommand, every reply
// read with ReadReply, so the whole traffic is logged when logTraffic is set;
// the password alone is logged masked, as "PASS ****".
//
// A status reply must be a whole line that begins with "+OK" or "-ERR". Any
// other, like a read or a write that fails, breaks the session (see
// CProtocolSession): the operation throws CSocketException, or
// CMessageException code 2 for a reply that makes no sense, and so does every
// later one, at once. A refused login throws CMessageException code 1; a
// mailbox the server refuses to count or a message it refuses to give throws
// code 2 from the walk, which never ends early without an exception.
//
// IsUnread keeps the default answer 1: POP3 has no read flag.
//
// Given the known messages, a walk reads the mailbox's UIDL and LIST listings
// at its start, hands out a known message with its uid and listed size alone
// and asks TOP n 0 only for the others: a window of them at once when the
// server's CAPA lists PIPELINING, one at a time otherwise. A server that
// refuses either listing is walked one message at a time (STAT, then UIDL n,
// TOP n 0 and, for a size TOP does not give, LIST n), as it is without the
// known messages. A failure within a window ends the walk where it struck:
// the messages read before it are handed out first.
class CPop3Session : public CMailboxSession
{
  public:
    using CMailboxSession::CMailboxSession;
    // Logs out; a server that cannot be told is ignored.
    ~CPop3Session() override;

    void Logout() override;
    long MessageCount() override;

    // A message that the server gives no unique id for has its number as uid.
    // The size is the one of the TOP reply or, when that gives none, of LIST.
    // The walk position belongs to the session, so that sessions walked at
    // the same time do not disturb each other.
    int FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size) override;
    // Returns 0 at once when size is below 1.
    int FetchText(int maxLines, const char* uid, std::string& text, int size) override;
    // The deletion takes effect when Logout sends QUIT.
    int DeleteMessage(const char* uid) override;
    void SetKnownMessages(CKnownMessages* known) override { knownMessages = known; }

  private:
    struct CListedSize
    {
        long number;
        std::int32_t size;
    };

    // CMessageException code 1.
    [[noreturn]] void RefuseLineBreak() const override;
    void Authorise(std::unique_ptr<CMailSocket> connection, const char* host, const char* user,
                   const char* password) override;
    void StartTlsWithStls(const char* host);
    bool OffersStls();
    bool ReadCapabilities(bool* stls);
    void SendFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReadStatus(const char* answering);
    [[noreturn]] void BreakOnNonsense(const char* answering);
    [[noreturn]] void ThrowRefusal(const char* refused);
    void SendPassword(const char* password);
    void UniqueId(long number, char* uid);
    std::int32_t ListedSize(long number);
    bool FindMessageNumber(const char* uid, long* number);
    bool RequestMessage(long number, long bodyLines, int* size);
    void ReadHeaderFields(char* author, char* subject, char* date);

    int FetchNextNumbered(char* uid, char* author, char* subject, char* date, int* size);
    bool IsKnown(const char* uid) const;
    bool TakeListings();
    void ListedUid(long number, char* uid) const;
    int FetchNextListed(char* uid, char* author, char* subject, char* date, int* size);
    void ReadAhead();
    void ReadWindow(const std::vector<std::size_t>& window);
    void ReadTopReply(CHeaderAhead& header);
    void RetrieveRefused();
    [[noreturn]] void RefuseMessage(long number);

    long walkCount = 0;
    long walkNumber = 0;
    CKnownMessages* knownMessages = nullptr;
    bool capabilitiesAsked = false;
    bool pipelining = false;
    // The listings of the walk that took them; walkIsListed stays false while a
    // walk goes by numbers.
    bool walkIsListed = false;
    CUidListing uids;
    std::vector<CListedSize> sizes;
    std::size_t walkPosition = 0;
    // By positions in the LIST listing.
    CHeadersAhead ahead;
};

#endif
