#include "accounts/AccountList.h"

#include "accounts/ImapAccount.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"

#include <cstring>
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
// Lists of accounts to check hold null for a name that no account bears; it
// sorts as an account without a dial-up entry.
const char* DialEntryOf(const CMailAccount* account)
{
    return account != nullptr ? account->dialSettings.RasEntry : "";
}
} // namespace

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
