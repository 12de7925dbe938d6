// An account's property sheet, "NAME Properties": General Setup, Mailbox
// Setup (the MAPI page or the server page, by the account's kind) and
// Connection. The pages edit a draft of the account (AccountDraft.h) and
// check what they were given when the user presses OK.
#ifndef QUORBINET_ACCOUNTS_ACCOUNTPROPERTIES_H
#define QUORBINET_ACCOUNTS_ACCOUNTPROPERTIES_H

#include "accounts/MailAccount.h"

#include <windows.h>

#include <prsht.h>

#include <cstddef>
#include <cstdint>

class CMapiAccount;
class CServerAccount;

// Modal, owned by owner: nonzero when the sheet closed with OK, which alone
// changes account. The sheet that CMailAccount::EditProperties shows.
int ShowAccountProperties(OwnerWindow owner, CMailAccount& account);

// The pages; draft must outlive the sheet.
PROPSHEETPAGEA AccountGeneralPage(CMailAccount& draft);
PROPSHEETPAGEA MapiMailboxPage(CMapiAccount& draft);
PROPSHEETPAGEA ServerMailboxPage(CServerAccount& draft);
PROPSHEETPAGEA ConnectionPage(CMailAccount& draft);

// An edit field and the account's text it shows, size bytes wide with the
// terminator.
struct CTextField
{
    int id;
    char* text;
    int size;
};

template <std::size_t N> CTextField TextField(int id, char (&text)[N])
{
    return CTextField{id, text, static_cast<int>(N)};
}

// Shows the text, the field taking no more than fits.
void ShowTextField(HWND page, const CTextField& field);
void TakeTextField(HWND page, const CTextField& field);

// A page's refusal of the sheet's OK for what the user typed into field: the
// message (caption "Quorbinet Input Error", error icon), then the focus on
// the field. Always false, the answer of a refused OK.
bool RefuseField(HWND page, int field, const char* text);

// The field as an unsigned decimal number; false when it holds none.
bool ReadUnsignedField(HWND page, int field, std::uint32_t& value);

#endif
