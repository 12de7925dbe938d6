#include "accounts/ImapAccount.h"

#include "settings/SettingsStore.h"

void CImapAccount::LoadKindValues(const CSettingsKey& key)
{
    LoadServerValues(key);
}

bool CImapAccount::SaveKindValues(CSettingsKey& key)
{
    return SaveServerValues(key);
}
