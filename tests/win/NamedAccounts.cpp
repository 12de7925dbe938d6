/*
 * Appends to the global account list accounts on which it sets nothing but the name, bounded by
 * the field's size.
 */
#include "tests/win/NamedAccounts.h"

#include "accounts/AccountList.h"
#include "base/TextHelpers.h"

void AddNamedAccounts(std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        // Type 1 is a POP3 account.
        CMailAccount* account = CreateAccount(1);
        CopyText(account->Name, name, sizeof account->Name);
        g_accounts.AddTail(account);
    }
}
