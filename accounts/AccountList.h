// The account list and the operations on lists of accounts. Every item of
// these lists is a CMailAccount.
#ifndef QUORBINET_ACCOUNTS_ACCOUNTLIST_H
#define QUORBINET_ACCOUNTS_ACCOUNTLIST_H

#include "accounts/MailAccount.h"
#include "settings/ItemList.h"

#ifdef _WIN32
#include <windows.h>
#endif

// The process's accounts, owned by the list.
extern CItemList g_accounts;

// A new account of kind 1, 2 or 3 with every default; null for any other kind
// and when memory runs out (the caller tells the two apart by the kind).
CMailAccount* CreateAccount(std::int32_t kind);

// The account at index, or null past the end.
CMailAccount* AccountAt(const CItemList& accounts, std::uint32_t index);

// Removes every account from the list and deletes it.
void DeleteAccounts(CItemList& accounts);

// The first account whose Name equals name exactly (case-sensitive), or null.
CMailAccount* FindAccount(const CItemList& accounts, const char* name);

// Orders the accounts by RasEntry, compared byte by byte, so that accounts
// sharing a dial-up entry come one after the other.
void SortAccountsByDialEntry(CItemList& accounts);

// Appends to mapiAccounts, which must not own its items, every MAPI account
// of accounts that stays logged on.
void CollectStayLoggedOnMapi(const CItemList& accounts, CItemList& mapiAccounts);

// Initialise or Shutdown on every account of the list, in its order.
void InitialiseAccounts(const CItemList& accounts);
void ShutdownAccounts(const CItemList& accounts);

#ifdef _WIN32
// Appends the accounts stored under path (created when missing) to accounts.
// When the accounts there are incomplete because a save was interrupted, the
// complete set that save had written beside them is loaded instead.
void LoadAccounts(CItemList& accounts, HKEY root, const char* path);

// Replaces the accounts stored under path by those of the list, numbered
// "Account0" on, with Count. An interruption at any point leaves either the
// accounts stored before or the new ones loadable in full; stopAfterSteps
// stops the save after that many steps as an interruption would (for tests).
// Nonzero when the save ran to its end.
BOOL SaveAccounts(const CItemList& accounts, HKEY root, const char* path, unsigned stopAfterSteps = ~0u);

// The same for g_accounts and the Accounts subkey of the settings key.
void LoadAccountList();
void SaveAccountList();
#endif

#endif
