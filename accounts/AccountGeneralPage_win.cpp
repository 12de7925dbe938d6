/*
 * Runs the property page for an account's name and mail program. The page factory stores the draft
 * in a file-wide pointer, the dialog fills its controls from that draft when it opens, and
 * OnApply, reached through AnswerApply, writes the controls back into it. One table of fields
 * serves both directions.
 */
#include "accounts/AccountProperties.h"

#include "base/PropertySheet.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"

namespace
{

constexpr DWORD kGeneralHelpTopic = 3;

// One sheet is open at a time.
CMailAccount* g_draft = nullptr;

// Name takes at most 59 characters, the longest that an account reads back.
constexpr int kNameLength = 59;

// The table is built anew at each call because its entries point into the current draft. Init
// passes ShowTextField as use, apply passes TakeTextField.
template <typename Use> void ForEachField(Use use)
{
    CMailAccount& draft = *g_draft;
    const CTextField fields[] = {
        CTextField{IDC_ACCOUNT_NAME, draft.Name, kNameLength + 1},
        TextField(IDC_ACCOUNT_MAIL_PROGRAM, draft.MailPath),
        TextField(IDC_ACCOUNT_PARAMETERS, draft.MailProgramParams),
        TextField(IDC_ACCOUNT_DIRECTORY, draft.MailProgramDir),
    };
    for (const CTextField& field : fields)
        use(field);
}

void OnInitPage(HWND page)
{
    ForEachField([page](const CTextField& field) { ShowTextField(page, field); });
    SetDlgItemTextA(page, IDC_ACCOUNT_VENDOR, VendorName(g_draft->MailVendor));
}

void OnBrowse(HWND page)
{
    char filter[128];
    char path[MAX_PATH] = {};
    // The chooser starts from the text now in the field, which may differ from the draft. A chosen
    // path goes back to the field only; the draft gets it on apply.
    GetDlgItemTextA(page, IDC_ACCOUNT_MAIL_PROGRAM, path, sizeof path);
    if (ChooseFile(page, "Find Mail Program", path, LoadFilter(IDS_FILTER_PROGRAMS, filter, sizeof filter)))
        SetDlgItemTextA(page, IDC_ACCOUNT_MAIL_PROGRAM, path);
}

bool OnApply(HWND page)
{
    ForEachField([page](const CTextField& field) { TakeTextField(page, field); });
    return true;
}

INT_PTR CALLBACK AccountGeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_COMMAND:
        // The edit fields send WM_COMMAND too, with their own notifications, so both the control
        // and the click are checked.
        if (LOWORD(wParam) != IDC_ACCOUNT_BROWSE || HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        OnBrowse(page);
        return TRUE;
    case WM_NOTIFY:
        return AnswerApply(page, lParam, OnApply);
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA AccountGeneralPage(CMailAccount& draft)
{
    // Must be set before the sheet creates the page, as OnInitPage reads it. The page does not own
    // the draft.
    g_draft = &draft;
    return PropertyPage(IDD_ACCOUNT_GENERAL_PAGE, IDI_PAGE_GENERAL,
                        GuardedDialogProc<AccountGeneralPageProc, kGeneralHelpTopic>);
}
