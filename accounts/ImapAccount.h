// The IMAP kind of account: reads the INBOX of an IMAP4 server with a
// CImapSession and sends mail through an SMTP server.
#ifndef QUORBINET_ACCOUNTS_IMAPACCOUNT_H
#define QUORBINET_ACCOUNTS_IMAPACCOUNT_H

#include "accounts/ServerAccount.h"

// Dropping the session sends CLOSE, which removes the messages marked deleted
// in it. A held session walks the messages that were there when it logged in:
// with StayLoggedOn, later checks see no message that arrived since.
class CImapAccount : public CServerAccount
{
  public:
    CImapAccount() : CServerAccount(MailSystemImap, 143, 993) {}

  private:
    CMailboxSession* NewSession() const override;
};

#endif
