#include "import/SystemImport.h"

#include "accounts/AccountList.h"
#include "base/ActivityLog.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"

namespace
{

constexpr DWORD kNewAccountTopic = 138;

void OnInitDialog(HWND dialog)
{
    SetWaitCursor(TRUE);
    const HWND list = GetDlgItem(dialog, IDC_NEW_ACCOUNT_LIST);
    for (int vendor = 0; vendor < kMailVendorCount; ++vendor)
    {
        const LRESULT line =
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_mailVendors[vendor].name));
        if (line >= 0)
            SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(line), vendor);
    }
    SetWaitCursor(FALSE);
}

// Ends the dialog with the vendor index of the selected line, or without a
// choice when none is selected.
void OnOk(HWND dialog)
{
    const HWND list = GetDlgItem(dialog, IDC_NEW_ACCOUNT_LIST);
    const LRESULT line = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (line == LB_ERR)
        EndDialog(dialog, -1);
    else
        EndDialog(dialog, SendMessageA(list, LB_GETITEMDATA, line, 0));
}

void OnCommand(HWND dialog, UINT control, UINT notification)
{
    switch (control)
    {
    case IDOK:
        OnOk(dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, -1);
        break;
    case IDC_NEW_ACCOUNT_LIST:
        if (notification == LBN_DBLCLK)
            OnOk(dialog);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK NewMailAccountProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

CMailAccount* ChooseNewAccount(HWND owner)
{
    const INT_PTR vendor = DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_NEW_MAIL_ACCOUNT), owner,
                                           GuardedDialogProc<NewMailAccountProc, kNewAccountTopic>, 0);
    if (vendor < 0 || vendor >= kMailVendorCount)
        return nullptr;
    CMailAccount* account = CreateAccount(g_mailVendors[vendor].kind);
    if (account == nullptr)
    {
        g_activityLog.AddError("Out of memory error");
        return nullptr;
    }
    account->MailVendor = static_cast<std::int32_t>(vendor);
    return account;
}
