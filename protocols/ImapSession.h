// The IMAP4 reader of an IMAP account's INBOX.
#ifndef QUORBINET_PROTOCOLS_IMAPSESSION_H
#define QUORBINET_PROTOCOLS_IMAPSESSION_H

#include "protocols/HeadersAhead.h"
#include "protocols/ImapReplies.h"
#include "protocols/Mailbox.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CUntaggedHandler;

// Every command goes out tagged and its response is read up to its tagged
// completion, whose status word alone (OK, NO, BAD) decides; the untagged
// lines before it, which a server may send at any time (CAPABILITY, EXISTS,
// EXPUNGE, FETCH for other messages), and the literals they announce are read
// by their octet counts and passed over unless they answer the command. So the
// connection stays in step whatever a response holds. The traffic is logged
// when logTraffic is set, the password masked as "A0001 LOGIN alice ******".
//
// A line that is neither the tagged completion nor an untagged response, a
// completion without a status word, a literal mark without a length or a line
// beyond 64 KiB breaks the session (see CProtocolSession) with
// CMessageException code 4, like a read or a write that fails with
// CSocketException. A refused login throws code 3; a mailbox or a message
// that the server refuses to give throws code 4 from the walk, which never
// ends early without an exception.
//
// Messages are walked by sequence number, and known by their UID as decimal
// text; the commands that name a message once it was found (its text, its
// flags) name it by UID, so that an expunge reported in between cannot make
// them reach another message.
//
// Given the known messages, told the UIDVALIDITY of INBOX as the uids'
// generation, a walk takes the UIDs and flags of every message with one
// UID FETCH 1:* (UID FLAGS), hands out a message that is read or known with
// its uid alone, and fetches the size, From, Subject and Date of the others
// with one UID FETCH of a set of them per window. A server that refuses the
// first is walked one message at a time, as without the known messages.
class CImapSession : public CMailboxSession
{
  public:
    using CMailboxSession::CMailboxSession;
    // Logs out; a server that cannot be told is ignored.
    ~CImapSession() override;

    // CLOSE, which also removes the messages marked deleted, then disconnects.
    void Logout() override;
    // The count of INBOX at login: a session held between checks walks only
    // the messages that were there then.
    long MessageCount() override { return messageCount; }

    // A message without From, Subject or Date has the author "Unknown", the
    // subject "None" and the date "0000/00/00 00:00:00".
    int FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size) override;
    // Reading the text marks a message read on the server; one that was
    // unread is marked unread again. A text that the server gives as NIL is
    // empty; one that it gives in no form the session can read fails. Returns
    // 0 at once when size is below 1.
    int FetchText(int maxLines, const char* uid, std::string& text, int size) override;
    // Marks the message deleted; it goes at CLOSE.
    int DeleteMessage(const char* uid) override;
    // 0 for a message that is read (\Seen) or not found. Right after the
    // walk handed it out, the walk's listing answers.
    int IsUnread(const char* uid) override;
    void SetKnownMessages(CKnownMessages* known) override { knownMessages = known; }

    std::int16_t nextTag = 1;
    std::int16_t lastTag = 0;
    char tagLetter = 'A';
    std::int32_t messageCount = 0;

  private:
    struct CFoundMessage
    {
        ImapNumber number;
        ImapNumber uid;
        bool seen;
    };

    // CMessageException code 3.
    [[noreturn]] void RefuseLineBreak() const override;
    // Logs in and selects INBOX, taking its message count. The user name and
    // the password go as quoted strings, or as literals when they hold 8-bit
    // characters. With TlsStartTls, STARTTLS switches the connection to TLS
    // before the login, and a server that does not offer it or refuses it
    // fails the login (code 3) before the user name and password are sent.
    void Authorise(std::unique_ptr<CMailSocket> connection, const char* host, const char* user,
                   const char* password) override;
    void StartTlsWithStartTls(const char* host);
    bool OffersStartTls();
    [[noreturn]] void RefuseLogin(const char* refused, const char* reply, const char* password);
    void SendLogin(const char* user, const char* password);
    void AwaitContinuation();
    void SelectInbox();
    void TakeTag();
    void SendTagged(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ImapStatus ReadResponse(CUntaggedHandler& handler, const char* answering);
    void ReadUntagged(std::string text, CUntaggedHandler& handler, const char* answering);
    void ReadLiteralLines(long long length, CUntaggedHandler& handler);
    std::string ReadResponseLine(const char* answering);
    [[noreturn]] void BreakOnNonsense(const char* answering);
    [[noreturn]] void ThrowRefusal(const char* refused, const char* reply);
    int FetchNextNumbered(char* uid, char* author, char* subject, char* date, int* size);
    bool IsKnown(const char* uid) const;
    bool TakeUidListing();
    int FetchNextListed(char* uid, char* author, char* subject, char* date, int* size);
    void ReadAhead();
    static void FillMissingFields(char* author, char* subject, char* date);
    void FetchHeader(long number, char* author, char* subject, char* date);
    void FetchUid(long number, char* uid);
    void FetchSize(long number, int* size);
    bool FindMessage(const char* uid, CFoundMessage* found);
    void MarkUnread(ImapNumber uid);

    char tag[kTagSize] = {};
    long walkCount = 0;
    long walkNumber = 0;
    CKnownMessages* knownMessages = nullptr;
    // The UIDVALIDITY of INBOX as SELECT gave it; empty for none.
    std::string uidValidity;
    // The listing of the walk that took one, in the order of the sequence
    // numbers; walkIsListed stays false while a walk goes by numbers.
    bool walkIsListed = false;
    std::vector<CFoundMessage> listing;
    std::size_t walkPosition = 0;
    // By positions in the listing.
    CHeadersAhead ahead;
};

#endif
