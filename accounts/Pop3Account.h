// The POP3 kind of account: reads mail from a POP3 server with a
// CPop3Session and sends it through an SMTP server.
#ifndef QUORBINET_ACCOUNTS_POP3ACCOUNT_H
#define QUORBINET_ACCOUNTS_POP3ACCOUNT_H

#include "accounts/ServerAccount.h"

// Dropping the session sends QUIT, which carries out the deletions asked for
// in it.
//
// A POP3 session shows the messages that were there when it logged in and
// never those that arrive later, so OpenMailbox, the check's, always logs in
// afresh: a held session serves only the commands between two checks.
class CPop3Account : public CServerAccount
{
  public:
    CPop3Account() : CServerAccount(MailSystemPop3, 110, 995) {}

    CMailbox* OpenMailbox(OwnerWindow owner, int localCheck) override;

  private:
    CMailboxSession* NewSession() const override;
};

#endif
