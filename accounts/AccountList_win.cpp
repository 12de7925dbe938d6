#include "accounts/AccountList.h"

#include "app/Application.h"
#include "base/ActivityLog.h"
#include "settings/Registry.h"
#include "settings/SafeKeyReplace.h"

#include <cstdio>
#include <string>

namespace
{

constexpr const char kAccountsSubkey[] = "\\Accounts";

struct CSubkeyName
{
    explicit CSubkeyName(std::uint32_t index) { std::snprintf(text, sizeof text, "Account%u", index); }
    char text[20];
};

std::string AccountListPath()
{
    return std::string(g_start.settingsKey) + kAccountsSubkey;
}

// The kind stored in the subkey, or -1 when the subkey or its MailSystemType is missing.
std::int32_t StoredKind(HKEY listKey, const char* subkeyName)
{
    HKEY key = OpenKey(listKey, subkeyName, FALSE);
    if (key == nullptr)
        return -1;
    std::uint32_t kind = ~0u;
    ReadDword(key, "MailSystemType", kind);
    RegCloseKey(key);
    return static_cast<std::int32_t>(kind);
}

void LogUnknownKind(const char* subkeyName, std::int32_t kind)
{
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line, "%s skipped: unknown MailSystemType %d.", subkeyName,
                  static_cast<int>(kind));
    g_activityLog.Add(line);
}

void LoadAccount(CItemList& accounts, HKEY listKey, const char* subkeyName)
{
    const std::int32_t kind = StoredKind(listKey, subkeyName);
    if (kind == -1)
        return;
    CMailAccount* account = CreateAccount(kind);
    if (account == nullptr)
    {
        if (kind >= MailSystemMapi && kind <= MailSystemImap)
            g_activityLog.AddError("Out of memory error");
        else
            LogUnknownKind(subkeyName, kind);
        return;
    }
    account->Load(listKey, subkeyName);
    accounts.AddTail(account);
}

// Stops at the first account whose save fails.
bool WriteAccounts(const CItemList& accounts, HKEY listKey, CSaveSteps& steps)
{
    for (std::uint32_t i = 0; i < accounts.GetCount(); ++i)
    {
        auto* account = AccountAt(accounts, i);
        if (account != nullptr &&
            !steps.Run([&] { return account->Save(listKey, CSubkeyName(i).text) != FALSE; }))
            return false;
    }
    return true;
}

} // namespace

void LoadAccounts(CItemList& accounts, HKEY root, const char* path)
{
    HKEY listKey = nullptr;
    std::uint32_t stored = 0;
    const bool counted = OpenNumberedSet(root, path, listKey, stored);
    if (listKey == nullptr)
        return;
    const auto count = counted ? static_cast<std::int32_t>(stored) : 0;
    for (std::int32_t i = 0; i < count; ++i)
        LoadAccount(accounts, listKey, CSubkeyName(static_cast<std::uint32_t>(i)).text);
    RegCloseKey(listKey);
}

BOOL SaveAccounts(const CItemList& accounts, HKEY root, const char* path, unsigned stopAfterSteps)
{
    return ReplaceNumberedSet(
        root, path, accounts.GetCount(),
        [&](HKEY listKey, CSaveSteps& steps) { return WriteAccounts(accounts, listKey, steps); },
        stopAfterSteps);
}

void LoadAccountList()
{
    LoadAccounts(g_accounts, HKEY_CURRENT_USER, AccountListPath().c_str());
}

void SaveAccountList()
{
    SaveAccounts(g_accounts, HKEY_CURRENT_USER, AccountListPath().c_str());
}
