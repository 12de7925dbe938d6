// What an account's property pages edit: a second account of the same kind
// holding a copy of the settings the pages show. The account takes them back
// only when the whole sheet is confirmed, so that a sheet cancelled after one
// page refused its OK leaves the account as it was.
#ifndef QUORBINET_ACCOUNTS_ACCOUNTDRAFT_H
#define QUORBINET_ACCOUNTS_ACCOUNTDRAFT_H

#include "accounts/MailAccount.h"

#include <memory>

// Null when memory runs out.
std::unique_ptr<CMailAccount> DraftOf(const CMailAccount& account);

// Copies the settings the pages edit from draft into account, a draft of
// which it must be.
void TakeDraft(const CMailAccount& draft, CMailAccount& account);

#endif
