/*
 * Shows an account's property sheet and supplies the field helpers its pages share. The pages are
 * built over a draft, the sheet runs modally, and only a positive result copies the draft back
 * into the account.
 */
#include "accounts/AccountProperties.h"

#include "accounts/AccountDraft.h"
#include "accounts/MapiAccount.h"
#include "accounts/ServerAccount.h"
#include "base/ActivityLog.h"
#include "base/PropertySheet.h"

#include <string>
#include <vector>

int ShowAccountProperties(OwnerWindow owner, CMailAccount& account)
{
    const std::unique_ptr<CMailAccount> draft = DraftOf(account);
    if (draft == nullptr)
    {
        g_activityLog.AddError("Out of memory error");
        return 0;
    }
    // The pages keep pointers into the draft, so it is declared before them and lives until the
    // function returns.
    std::vector<PROPSHEETPAGEA> pages = {AccountGeneralPage(*draft)};
    if (auto* mapi = dynamic_cast<CMapiAccount*>(draft.get()))
        pages.push_back(MapiMailboxPage(*mapi));
    else if (auto* server = dynamic_cast<CServerAccount*>(draft.get()))
        pages.push_back(ServerMailboxPage(*server));
    pages.push_back(ConnectionPage(*draft));
    const std::string caption = std::string(account.Name) + " Properties";
    if (ShowPropertySheet(owner, caption.c_str(), pages.data(), static_cast<UINT>(pages.size()), 0) <= 0)
        return 0;
    TakeDraft(*draft, account);
    return 1;
}

void ShowTextField(HWND page, const CTextField& field)
{
    // One byte is kept for the terminator: a size of 60 lets the user type 59 characters.
    SendDlgItemMessageA(page, field.id, EM_LIMITTEXT, field.size - 1, 0);
    SetDlgItemTextA(page, field.id, field.text);
}

void TakeTextField(HWND page, const CTextField& field)
{
    // A longer text is cut to size - 1 characters and still terminated.
    GetDlgItemTextA(page, field.id, field.text, field.size);
}

bool RefuseField(HWND page, int field, const char* text)
{
    MessageBoxA(page, text, "Quorbinet Input Error", MB_OK | MB_ICONERROR);
    SetFocus(GetDlgItem(page, field));
    return false;
}

bool ReadUnsignedField(HWND page, int field, std::uint32_t& value)
{
    // GetDlgItemInt returns 0 both for a typed 0 and for a failure; only this flag tells them
    // apart. On failure value keeps what it held.
    BOOL read = FALSE;
    const UINT number = GetDlgItemInt(page, field, &read, FALSE);
    if (!read)
        return false;
    value = number;
    return true;
}
