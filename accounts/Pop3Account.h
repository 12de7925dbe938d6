// The POP3 kind of account: reads mail from a POP3 server with a
// CPop3Session and sends it through an SMTP server.
#ifndef QUORBINET_ACCOUNTS_POP3ACCOUNT_H
#define QUORBINET_ACCOUNTS_POP3ACCOUNT_H

#include "accounts/MailAccount.h"
#include "accounts/ServerSettings.h"

class CPop3Session;

// Logged on while it holds a session. OpenMailboxForCommand logs in when it
// holds none and otherwise hands out the held one untested; CloseMailbox
// keeps it with StayLoggedOn, Disconnect always drops it. Dropping it sends
// QUIT, which carries out the deletions asked for in it.
//
// A POP3 session shows the messages that were there when it logged in and
// never those that arrive later, so OpenMailbox, the check's, always logs in
// afresh: a held session serves only the commands between two checks.
class CPop3Account : public CMailAccount, public CServerSettings
{
  public:
    CPop3Account() : CMailAccount(MailSystemPop3), CServerSettings(110, 995) {}
    ~CPop3Account() override;

    // Implicit TLS on port 995.
    int SetUpNew(OwnerWindow owner) override;
    // Start and stop the sockets library; Shutdown disconnects first.
    int Initialise() override;
    int Shutdown() override;
    // The arguments are ignored. A failed login is logged with the
    // exception's text and gives null.
    CMailbox* OpenMailbox(OwnerWindow owner, int localCheck) override;
    CMailbox* OpenMailboxForCommand(OwnerWindow owner, int flag) override;
    void CloseMailbox() override;
    void Disconnect() override;

    // Owned; null while logged off.
    CPop3Session* session = nullptr;

  private:
    void LoadKindValues(const CSettingsKey& key) override;
    bool SaveKindValues(CSettingsKey& key) override;
};

#endif
