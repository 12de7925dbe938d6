// The IMAP kind of account: reads the INBOX of an IMAP4 server with a
// CImapSession and sends mail through an SMTP server.
#ifndef QUORBINET_ACCOUNTS_IMAPACCOUNT_H
#define QUORBINET_ACCOUNTS_IMAPACCOUNT_H

#include "accounts/MailAccount.h"
#include "accounts/ServerSettings.h"

class CImapSession;

// Logged on while it holds a session. OpenMailbox and OpenMailboxForCommand
// log in when it holds none and otherwise hand out the held one untested;
// CloseMailbox keeps it with StayLoggedOn, Disconnect always drops it.
// Dropping it sends CLOSE, which removes the messages marked deleted in it.
//
// A held session walks the messages that were there when it logged in: with
// StayLoggedOn, later checks see no message that arrived since.
class CImapAccount : public CMailAccount, public CServerSettings
{
  public:
    CImapAccount() : CMailAccount(MailSystemImap), CServerSettings(143, 993) {}
    ~CImapAccount() override;

    // Implicit TLS on port 993.
    int SetUpNew(OwnerWindow owner) override;
    // Start and stop the sockets library; Shutdown disconnects first.
    int Initialise() override;
    int Shutdown() override;
    // The arguments are ignored. A failed login is logged with the
    // exception's text ("IMap4 Login Error" when the server refuses it) and
    // gives null.
    CMailbox* OpenMailbox(OwnerWindow owner, int localCheck) override;
    CMailbox* OpenMailboxForCommand(OwnerWindow owner, int flag) override;
    void CloseMailbox() override;
    void Disconnect() override;

    // Owned; null while logged off.
    CImapSession* session = nullptr;

  private:
    void LoadKindValues(const CSettingsKey& key) override;
    bool SaveKindValues(CSettingsKey& key) override;
};

#endif
