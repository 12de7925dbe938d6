// The IMAP kind of account: reads the INBOX of an IMAP4 server and sends mail
// through an SMTP server. So far it has its fields and their storage.
#ifndef QUORBINET_ACCOUNTS_IMAPACCOUNT_H
#define QUORBINET_ACCOUNTS_IMAPACCOUNT_H

#include "accounts/MailAccount.h"
#include "accounts/ServerSettings.h"

class CImapAccount : public CMailAccount, public CServerSettings
{
  public:
    CImapAccount() : CMailAccount(MailSystemImap), CServerSettings(143, 993) {}

  private:
    void LoadKindValues(const CSettingsKey& key) override;
    bool SaveKindValues(CSettingsKey& key) override;
};

#endif
