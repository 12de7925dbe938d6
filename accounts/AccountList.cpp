#include "accounts/AccountList.h"

#include "accounts/ImapAccount.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "settings/NumberedSet.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

CItemList g_accounts(true);

CMailAccount* CreateAccount(std::int32_t kind)
{
    switch (kind)
    {
    case MailSystemMapi:
        return new (std::nothrow) CMapiAccount;
    case MailSystemPop3:
        return new (std::nothrow) CPop3Account;
    case MailSystemImap:
        return new (std::nothrow) CImapAccount;
    default:
        return nullptr;
    }
}

CMailAccount* AccountAt(const CItemList& accounts, std::uint32_t index)
{
    return static_cast<CMailAccount*>(static_cast<CListItem*>(accounts.GetAt(index)));
}

void DeleteAccounts(CItemList& accounts)
{
    void* account = nullptr;
    while (accounts.RemoveAt(0, &account))
        delete static_cast<CListItem*>(account);
}

CMailAccount* FindAccount(const CItemList& accounts, const char* name)
{
    for (std::uint32_t i = 0; i < accounts.GetCount(); ++i)
    {
        CMailAccount* account = AccountAt(accounts, i);
        if (std::strcmp(account->Name, name) == 0)
            return account;
    }
    return nullptr;
}

namespace
{

// An account can be made only of one of the three kinds.
bool HasKnownKind(CSettingsKey& member)
{
    std::int32_t kind = 0;
    return ReadNumber(member, "MailSystemType", kind) && kind >= MailSystemMapi && kind <= MailSystemImap;
}

constexpr CNumberedSet kAccountSet{"Accounts", "Account", 0, HasKnownKind};

// A stored Count above the largest signed number, 0xFFFFFFFF among them, says
// nothing about the accounts below it: the set reader takes it for none, and
// a save would drop them. Such a set is kept as stored, as one whose Count is
// not a number is.
bool HoldsNegativeCount(CSettingsKey& settings, std::int32_t& count)
{
    const std::unique_ptr<CSettingsKey> key = settings.OpenSubkey(kAccountSet.name, false);
    return key != nullptr && ReadNumber(*key, kAccountSet.countName, count) && count < 0;
}

void LoadAccount(CItemList& accounts, const CSettingsKey& member)
{
    std::int32_t kind = 0;
    ReadNumber(member, "MailSystemType", kind);
    CMailAccount* account = CreateAccount(kind);
    if (account == nullptr)
    {
        g_activityLog.AddError("Out of memory error");
        return;
    }
    account->Load(member);
    accounts.AddTail(account);
}

// Stops at the first account that cannot be written in full.
bool WriteAccounts(const CItemList& accounts, CNumberedSetWriter& writer)
{
    for (std::uint32_t i = 0; i < accounts.GetCount(); ++i)
    {
        CMailAccount* account = AccountAt(accounts, i);
        if (account == nullptr)
            continue;
        const std::unique_ptr<CSettingsKey> member = writer.AddMember();
        if (member == nullptr || !account->Save(*member))
            return false;
    }
    return true;
}

// Lists of accounts to check hold null for a name that no account bears; it
// sorts as an account without a dial-up entry.
const char* DialEntryOf(const CMailAccount* account)
{
    return account != nullptr ? account->dialSettings.RasEntry : "";
}
} // namespace

void LoadAccounts(CItemList& accounts, CSettingsKey& settings)
{
    std::int32_t count = 0;
    if (HoldsNegativeCount(settings, count))
    {
        char line[sizeof CLogEntry::text];
        std::snprintf(line, sizeof line,
                      "Accounts cannot be loaded: its Count %u is not a number of accounts. It is kept as "
                      "stored.",
                      static_cast<unsigned>(count));
        g_activityLog.AddError(line);
        return;
    }
    LoadNumberedSet(settings, kAccountSet, g_activityLog,
                    [&accounts](CSettingsKey& member, std::uint32_t) { LoadAccount(accounts, member); });
}

bool SaveAccounts(const CItemList& accounts, CSettingsKey& settings)
{
    std::int32_t count = 0;
    if (HoldsNegativeCount(settings, count))
    {
        g_activityLog.AddError("Accounts not saved: the stored one cannot be loaded and is kept.");
        return false;
    }
    return SaveNumberedSet(settings, kAccountSet, g_activityLog,
                           [&accounts](CNumberedSetWriter& writer)
                           { return WriteAccounts(accounts, writer); });
}

// An exchange sort: after step i the position i holds the least entry of
// those from i on.
void SortAccountsByDialEntry(CItemList& accounts)
{
    const std::uint32_t count = accounts.GetCount();
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        for (std::uint32_t j = i + 1; j < count; ++j)
        {
            CMailAccount* first = AccountAt(accounts, i);
            CMailAccount* second = AccountAt(accounts, j);
            if (std::strcmp(DialEntryOf(first), DialEntryOf(second)) > 0)
            {
                accounts.SetAt(i, second);
                accounts.SetAt(j, first);
            }
        }
    }
}

void CollectStayLoggedOnMapi(const CItemList& accounts, CItemList& mapiAccounts)
{
    for (std::uint32_t i = 0; i < accounts.GetCount(); ++i)
    {
        CMailAccount* account = AccountAt(accounts, i);
        if (dynamic_cast<CMapiAccount*>(account) != nullptr && account->StayLoggedOn)
            mapiAccounts.AddTail(account);
    }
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
