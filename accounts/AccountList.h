// The account list and the operations on lists of accounts. Every item of
// these lists is a CMailAccount.
#ifndef QUORBINET_ACCOUNTS_ACCOUNTLIST_H
#define QUORBINET_ACCOUNTS_ACCOUNTLIST_H

#include "accounts/MailAccount.h"
#include "settings/ItemList.h"

#include <cstdint>

class CSettingsKey;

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

// Appends the accounts of the set "Accounts" below settings, Count and the
// subkeys "Account0" on, to accounts. A stored account whose kind is not one
// of the three, or not a number, is reported in the log and kept as stored by
// every later save; so is the whole set when its Count is not a number, or is
// one above the largest signed number (0xFFFFFFFF among them).
void LoadAccounts(CItemList& accounts, CSettingsKey& settings);
// Replaces the stored accounts by those of the list, numbered in their order
// around the stored ones kept. An interruption at any point leaves the
// accounts stored before or the new ones loadable in full. True when the new
// ones are stored.
bool SaveAccounts(const CItemList& accounts, CSettingsKey& settings);

// LoadAccounts and SaveAccounts for g_accounts, in the registry's settings
// key at settingsKey below the current user's root; in the Windows build.
void LoadAccountList(const char* settingsKey);
void SaveAccountList(const char* settingsKey);

#endif
