/*
 * Ties loading and saving of the process's account list to the current user's registry. When the
 * settings key does not open, neither function touches the list.
 */
#include "accounts/AccountList.h"

#include "settings/RegistryStore.h"

#include <windows.h>

#include <memory>

void LoadAccountList(const char* settingsKey)
{
    if (const std::unique_ptr<CSettingsKey> settings = OpenRegistryKey(HKEY_CURRENT_USER, settingsKey, true))
        LoadAccounts(g_accounts, *settings);
}

void SaveAccountList(const char* settingsKey)
{
    if (const std::unique_ptr<CSettingsKey> settings = OpenRegistryKey(HKEY_CURRENT_USER, settingsKey, true))
        SaveAccounts(g_accounts, *settings);
}
