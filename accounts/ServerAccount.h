// What the POP3 and IMAP kinds share: an account on a mail server, logged on
// while it holds a session of its protocol.
#ifndef QUORBINET_ACCOUNTS_SERVERACCOUNT_H
#define QUORBINET_ACCOUNTS_SERVERACCOUNT_H

#include "accounts/MailAccount.h"
#include "accounts/ServerSettings.h"

#include <string>
#include <vector>

class CMailboxSession;

// OpenMailbox and OpenMailboxForCommand log in when the account holds no
// session, or only a broken one, and otherwise hand out the held one
// untested: a server that dropped it shows up as an exception of the first
// exchange, which breaks the session. CloseMailbox keeps it with
// StayLoggedOn, Disconnect always drops it; dropping it logs out of the
// server.
class CServerAccount : public CMailAccount, public CServerSettings
{
  public:
    ~CServerAccount() override;

    // Implicit TLS on the protocol's TLS port.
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
    // Through the sending server (SendMailBySmtp).
    int SendMail(OwnerWindow owner, const char* recipients, const char* subject, const char* body,
                 int quiet) override;

    // The servers, other than this machine, that would receive the password
    // unencrypted: the mail server without TLS, and the sending server
    // signed in to without TLS. None while the password is empty.
    std::vector<std::string> ClearTextPasswordHosts() const;

    // Owned; null while logged off.
    CMailboxSession* session = nullptr;

  protected:
    CServerAccount(std::int32_t kind, std::int32_t plainPort, std::int32_t tlsPort)
        : CMailAccount(kind), CServerSettings(plainPort, tlsPort)
    {
    }

  private:
    // A session of the kind's protocol, not yet logged in; null when memory
    // runs out.
    virtual CMailboxSession* NewSession() const = 0;

    void LoadKindValues(const CSettingsKey& key) override;
    bool SaveKindValues(CSettingsKey& key) override;
};

#endif
