// The POP3 reader of a POP3 account's mailbox.
#ifndef QUORBINET_PROTOCOLS_POP3SESSION_H
#define QUORBINET_PROTOCOLS_POP3SESSION_H

#include "protocols/Mailbox.h"

#include <memory>
#include <string>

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

  private:
    // CMessageException code 1.
    [[noreturn]] void RefuseLineBreak() const override;
    void Authorise(std::unique_ptr<CMailSocket> connection, const char* host, const char* user,
                   const char* password) override;
    void StartTlsWithStls(const char* host);
    bool OffersStls();
    void SendFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReadStatus(const char* answering);
    [[noreturn]] void BreakOnNonsense(const char* answering);
    [[noreturn]] void ThrowRefusal(const char* refused);
    void SendPassword(const char* password);
    void UniqueId(long number, char* uid);
    std::int32_t ListedSize(long number);
    bool FindMessageNumber(const char* uid, long* number);
    bool RequestMessage(long number, long bodyLines, int* size);

    long walkCount = 0;
    long walkNumber = 0;
};

#endif
