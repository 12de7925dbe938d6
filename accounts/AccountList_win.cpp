#include "accounts/AccountList.h"

#include "app/ActivityLog.h"
#include "app/Application.h"
#include "settings/Registry.h"

#include <shlwapi.h>

#include <cstdio>
#include <string>

// A save writes the new set in full to a journal key beside the list key
// first, and only then replaces the list key's contents. The list key's Count
// is written last and removed before anything else in it changes, so a list
// key with a Count always holds a complete set; without one, the journal
// holds the complete set of the save that was under way.

namespace
{

constexpr const char kCountValue[] = "Count";
constexpr const char kJournalSuffix[] = ".new";
constexpr const char kAccountsSubkey[] = "\\Accounts";

struct CSubkeyName
{
    explicit CSubkeyName(std::uint32_t index) { std::snprintf(text, sizeof text, "Account%u", index); }
    char text[20];
};

std::string JournalPath(const char* path)
{
    return std::string(path) + kJournalSuffix;
}

std::string AccountListPath()
{
    return std::string(g_start.settingsKey) + kAccountsSubkey;
}

// The save's budget of steps; once it is spent, no step runs and the save
// stops where it is.
class CSaveSteps
{
  public:
    explicit CSaveSteps(unsigned limit) : left(limit) {}

    // False when the budget is spent or the step fails.
    template <class Step> bool Run(Step step)
    {
        if (left == 0)
            return false;
        --left;
        return step();
    }

  private:
    unsigned left;
};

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

// False, loading nothing, when the key holds no Count.
bool LoadAccountSet(CItemList& accounts, HKEY listKey)
{
    std::uint32_t stored = ~0u;
    ReadDword(listKey, kCountValue, stored);
    const auto count = static_cast<std::int32_t>(stored);
    if (count == -1)
        return false;
    for (std::int32_t i = 0; i < count; ++i)
        LoadAccount(accounts, listKey, CSubkeyName(static_cast<std::uint32_t>(i)).text);
    return true;
}

void LoadJournal(CItemList& accounts, HKEY root, const char* path)
{
    HKEY journal = OpenKey(root, JournalPath(path).c_str(), FALSE);
    if (journal == nullptr)
        return;
    LoadAccountSet(accounts, journal);
    RegCloseKey(journal);
}

// True when the key is gone, deleted now or never there.
bool DeleteTree(HKEY root, const std::string& path)
{
    const DWORD result = SHDeleteKeyA(root, path.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool DeleteCount(HKEY root, const char* path)
{
    HKEY key = OpenKey(root, path, FALSE);
    if (key == nullptr)
        return true;
    const LONG result = RegDeleteValueA(key, kCountValue);
    RegCloseKey(key);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// Count is written only after every account was: a set without it is incomplete.
bool WriteAccountSet(const CItemList& accounts, HKEY listKey, CSaveSteps& steps)
{
    for (std::uint32_t i = 0; i < accounts.GetCount(); ++i)
    {
        auto* account = AccountAt(accounts, i);
        if (account != nullptr &&
            !steps.Run([&] { return account->Save(listKey, CSubkeyName(i).text) != FALSE; }))
            return false;
    }
    return steps.Run([&] { return WriteDword(listKey, kCountValue, accounts.GetCount()) != FALSE; });
}

bool WriteAccountSet(const CItemList& accounts, HKEY root, const std::string& path, CSaveSteps& steps)
{
    HKEY listKey = OpenKey(root, path.c_str(), TRUE);
    if (listKey == nullptr)
        return false;
    const bool written = WriteAccountSet(accounts, listKey, steps);
    RegCloseKey(listKey);
    return written;
}

} // namespace

void LoadAccounts(CItemList& accounts, HKEY root, const char* path)
{
    HKEY listKey = OpenKey(root, path, TRUE);
    if (listKey == nullptr)
        return;
    if (!LoadAccountSet(accounts, listKey))
        LoadJournal(accounts, root, path);
    RegCloseKey(listKey);
}

BOOL SaveAccounts(const CItemList& accounts, HKEY root, const char* path, unsigned stopAfterSteps)
{
    CSaveSteps steps(stopAfterSteps);
    const std::string journal = JournalPath(path);
    return steps.Run([&] { return DeleteTree(root, journal); }) &&
           WriteAccountSet(accounts, root, journal, steps) &&
           steps.Run([&] { return DeleteCount(root, path); }) &&
           steps.Run([&] { return DeleteTree(root, path); }) &&
           WriteAccountSet(accounts, root, path, steps) &&
           steps.Run([&] { return DeleteTree(root, journal); });
}

void LoadAccountList()
{
    LoadAccounts(g_accounts, HKEY_CURRENT_USER, AccountListPath().c_str());
}

void SaveAccountList()
{
    SaveAccounts(g_accounts, HKEY_CURRENT_USER, AccountListPath().c_str());
}

void InitialiseAccounts(const CItemList& accounts)
{
    for (std::uint32_t i = 0; i < accounts.GetCount(); ++i)
        AccountAt(accounts, i)->Initialise();
}

void ShutdownAccounts(const CItemList& accounts)
{
    for (std::uint32_t i = 0; i < accounts.GetCount(); ++i)
        AccountAt(accounts, i)->Shutdown();
}
