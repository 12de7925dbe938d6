#include "accounts/Pop3Account.h"

#include "protocols/Pop3Session.h"
#include "settings/SettingsStore.h"

// Deleting the session logs out of the server.
CPop3Account::~CPop3Account()
{
    delete session;
}

int CPop3Account::SetUpNew(OwnerWindow owner)
{
    UseTlsDefaults();
    return CMailAccount::SetUpNew(owner);
}

void CPop3Account::LoadKindValues(const CSettingsKey& key)
{
    LoadServerValues(key);
}

bool CPop3Account::SaveKindValues(CSettingsKey& key)
{
    return SaveServerValues(key);
}
