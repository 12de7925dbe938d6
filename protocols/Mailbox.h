// The interface through which the check run, the preview and delete on the
// server read any mailbox, and the base of the readers that reach theirs over
// a socket (POP3, IMAP4).
#ifndef QUORBINET_PROTOCOLS_MAILBOX_H
#define QUORBINET_PROTOCOLS_MAILBOX_H

#include "protocols/ProtocolSession.h"

#include <memory>

#include <string>

// The sizes of the buffers that callers hand to FetchNextHeader.
constexpr int kUidSize = 512;
constexpr int kAuthorSize = 512;
constexpr int kSubjectSize = 512;
constexpr int kDateSize = 32;

// What the reader of a mailbox may ask of the list that the walk brings up to
// date: whether it holds a message already. A message is immutable under its
// uid, so a known one need not be fetched again.
class CKnownMessages
{
  public:
    virtual ~CKnownMessages() = default;
    virtual bool IsKnown(const char* uid) const = 0;
    // The generation of the uids the mailbox hands out (IMAP's UIDVALIDITY).
    // When it is not the one the list's uids of the account belong to, none of
    // them is known, and it becomes the one they belong to.
    virtual void TakeUidGeneration(const char* generation) = 0;
};

// An opened mailbox, walked one message at a time. A message is known by its
// uid: the text by which later checks recognise it, and which FetchText,
// DeleteMessage and IsUnread take.
class CMailbox
{
  public:
    virtual ~CMailbox() = default;

    // With *start nonzero, clears it and returns the first message; otherwise
    // the next one. Fills all five outputs (what the server does not give
    // stays empty, or takes the reader's default text, and size 0); author and
    // subject are the texts people read (DecodeHeaderText), date is a time
    // stamp "%Y/%m/%d %H:%M:%S" or empty. The buffers hold kUidSize,
    // kAuthorSize, kSubjectSize and kDateSize bytes. Nonzero while a message
    // was returned; 0 at the end of the mailbox. A mailbox that cannot be read
    // to its end throws CSocketException or CMessageException: the end of a
    // walk is never a failure in disguise.
    virtual int FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date,
                                int* size) = 0;
    // The message's body, at most maxLines lines of it, into text, which grows
    // only as far as the lines read and stays shorter than size bytes (the
    // terminator of a copy counting): a longer body is cut and marked.
    // Nonzero on success.
    virtual int FetchText(int maxLines, const char* uid, std::string& text, int size) = 0;
    // Nonzero when the server deleted the message.
    virtual int DeleteMessage(const char* uid) = 0;
    // 0 when the check is to pass the message over as read.
    virtual int IsUnread(const char* uid) { return 1; }
    // For the walks that follow (null: none). A reader may then hand out a
    // known message with its uid alone, author, subject and date left empty
    // and the size 0 or as listed, which the walk does not need for a message
    // it revisits; a reader that cannot tell walks as without it.
    virtual void SetKnownMessages(CKnownMessages* known) {}
};

// A mailbox reached over a socket. Its account creates it with the log and
// the time-out, sets logTraffic, logs in, hands out the CMailbox side and
// deletes the session, which logs out.
class CMailboxSession : public CProtocolSession, public CMailbox
{
  public:
    using CProtocolSession::CProtocolSession;

    // Refuses a user name or password holding CR or LF, which would end the
    // command early and let the rest pass for commands of its own, with the
    // protocol's login error before connecting; then connects, secured as tls
    // says, and logs in. Throws CSocketException when the server cannot be
    // reached, and CMessageException when it refuses the login.
    void Login(const char* host, unsigned short port, const char* user, const char* password);
    // The same over a connection made elsewhere to host, which the session
    // takes over.
    void LoginOn(std::unique_ptr<CMailSocket> connection, const char* user, const char* password,
                 const char* host = "");
    // Ends the session on the server, if connected, and disconnects, even when
    // the server cannot be told (the exception then still reaches the caller).
    // A broken session is disconnected without a word.
    virtual void Logout() = 0;
    virtual long MessageCount() = 0;

  private:
    // Throws the protocol's login error for a line break in the user name or
    // password.
    [[noreturn]] virtual void RefuseLineBreak() const = 0;
    // Takes over the connection and logs in over it.
    virtual void Authorise(std::unique_ptr<CMailSocket> connection, const char* host, const char* user,
                           const char* password) = 0;
};

#endif
