// The MAPI kind of account: reads and sends mail through the local mail
// system's Simple MAPI library. So far it has its fields and their storage.
#ifndef QUORBINET_ACCOUNTS_MAPIACCOUNT_H
#define QUORBINET_ACCOUNTS_MAPIACCOUNT_H

#include "accounts/MailAccount.h"

#include <cstdint>

class CMapiAccount : public CMailAccount
{
  public:
    CMapiAccount() : CMailAccount(MailSystemMapi) { StayLoggedOn = 1; }

    // Log on with forced download of new mail for each check.
    std::uint32_t ForceMAPIDownload = 1;
    char MapiDLL[260] = "MAPI32.DLL";
    // While logging on, press the connect button of a "Sign In" window.
    std::uint32_t ClickMSNConnect = 0;

  private:
    void LoadKindValues(const CSettingsKey& key) override;
    bool SaveKindValues(CSettingsKey& key) override;
};

#endif
