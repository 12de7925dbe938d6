/*
 * Shows and edits the mailbox settings of a MAPI account on a property page. MapiMailboxPage notes
 * the draft, OnInitPage fills the controls from it and OnApply writes them back. The draft must
 * outlive the page, and one page can be in use at a time, as both handlers reach it through
 * g_draft.
 */
#include "accounts/AccountProperties.h"

#include "accounts/MapiAccount.h"
#include "accounts/MapiProfiles.h"
#include "base/PropertySheet.h"
#include "base/WindowProc.h"
#include "resources/resource.h"

#include <cstdint>

namespace
{

constexpr DWORD kMapiMailboxHelpTopic = 118;

CMapiAccount* g_draft = nullptr;

struct CFlagBox
{
    int id;
    std::uint32_t CMapiAccount::*flag;
};

// Both handlers loop over this table, so a further check box needs only a row here and its control
// in the dialog.
const CFlagBox kFlagBoxes[] = {
    {IDC_MAPI_STAY_LOGGED_IN, &CMapiAccount::StayLoggedOn},
    {IDC_MAPI_FORCE_DOWNLOAD, &CMapiAccount::ForceMAPIDownload},
    {IDC_MAPI_CLICK_MSN, &CMapiAccount::ClickMSNConnect},
};

// The profile list is editable: a profile that the list lacks (renamed, or
// the list could not be read) still shows, and OK keeps it.
void OnInitPage(HWND page)
{
    const HWND profiles = GetDlgItem(page, IDC_MAPI_PROFILE);
    // Comes before the text is set, because resetting a combo box clears its edit field as well.
    ListMapiProfiles(profiles);
    // One less than the array, leaving room for the terminator when OnApply reads the text back.
    SendMessageA(profiles, CB_LIMITTEXT, sizeof g_draft->Profile - 1, 0);
    SetWindowTextA(profiles, g_draft->Profile);
    SendDlgItemMessageA(page, IDC_MAPI_PASSWORD, EM_LIMITTEXT, sizeof g_draft->MailPassword - 1, 0);
    SetDlgItemTextA(page, IDC_MAPI_PASSWORD, g_draft->MailPassword);
    for (const CFlagBox& box : kFlagBoxes)
        CheckDlgButton(page, box.id, g_draft->*box.flag ? BST_CHECKED : BST_UNCHECKED);
}

bool OnApply(HWND page)
{
    GetDlgItemTextA(page, IDC_MAPI_PROFILE, g_draft->Profile, sizeof g_draft->Profile);
    GetDlgItemTextA(page, IDC_MAPI_PASSWORD, g_draft->MailPassword, sizeof g_draft->MailPassword);
    for (const CFlagBox& box : kFlagBoxes)
        g_draft->*box.flag = IsDlgButtonChecked(page, box.id) == BST_CHECKED ? 1 : 0;
    return true;
}

} // namespace

PROPSHEETPAGEA MapiMailboxPage(CMapiAccount& draft)
{
    g_draft = &draft;
    return PropertyPage(IDD_MAPI_MAILBOX_PAGE, IDI_MAIL_NEW,
                        GuardedDialogProc<ApplyingPageProc<OnInitPage, OnApply>, kMapiMailboxHelpTopic>);
}
