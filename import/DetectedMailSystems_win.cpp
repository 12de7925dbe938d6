/*
 * Builds a candidate account for each mail program found and imports the settings of the one
 * chosen. AutoDetectAccount keeps the candidates in an owning list, asks through a modal dialog
 * only when there is more than one, and takes the chosen account out before importing into it. The
 * dialog gets the list and gives back the pick through g_detected.
 */
#include "import/SystemImport.h"

#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"

namespace
{

// The dialog is modal and only one is open at a time.
struct CDetectedState
{
    const CItemList* candidates = nullptr;
    CMailAccount* choice = nullptr;
};

CDetectedState g_detected;

void OnInitDialog(HWND dialog)
{
    SetWaitCursor(TRUE);
    const HWND list = GetDlgItem(dialog, IDC_DETECTED_LIST);
    for (std::uint32_t i = 0; i < g_detected.candidates->GetCount(); ++i)
    {
        auto* account = static_cast<CMailAccount*>(g_detected.candidates->GetAt(i));
        // A sorted list box may insert the text before other lines, so the account is tied to the
        // index returned here and not to i; a negative result means the line was not added.
        const LRESULT line =
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(VendorName(account->MailVendor)));
        if (line >= 0)
            SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(account));
    }
    // OK stays disabled until OnCommand sees LBN_SELCHANGE, the sign that a line is selected.
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    SetWaitCursor(FALSE);
}

void OnOk(HWND dialog)
{
    const HWND list = GetDlgItem(dialog, IDC_DETECTED_LIST);
    const LRESULT line = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (line == LB_ERR)
    {
        // A double-click leads here too; with no line selected it ends as a cancel.
        EndDialog(dialog, IDCANCEL);
        return;
    }
    g_detected.choice = reinterpret_cast<CMailAccount*>(SendMessageA(list, LB_GETITEMDATA, line, 0));
    EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, UINT control, UINT notification)
{
    switch (control)
    {
    case IDOK:
        OnOk(dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        break;
    case IDC_DETECTED_LIST:
        if (notification == LBN_SELCHANGE)
            EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
        else if (notification == LBN_DBLCLK)
            OnOk(dialog);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK DetectedMailSystemsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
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

// The candidate the user picks, still in the list; null for none.
CMailAccount* ChooseDetected(HWND owner, const CItemList& candidates)
{
    g_detected = {&candidates, nullptr};
    const INT_PTR result = DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_DETECTED_MAIL_SYSTEMS), owner,
                                           GuardedDialogProc<DetectedMailSystemsProc>, 0);
    // Cancel and a dialog that failed to open (0 or -1) both give null.
    CMailAccount* const choice = result == IDOK ? g_detected.choice : nullptr;
    // Without this the pointers would outlive the caller's list.
    g_detected = {};
    return choice;
}

// Takes account out of the list, which then no longer deletes it.
CMailAccount* TakeOut(CItemList& candidates, CMailAccount* account)
{
    for (std::uint32_t i = 0; i < candidates.GetCount(); ++i)
        if (candidates.GetAt(i) == account)
        {
            candidates.RemoveAt(i);
            return account;
        }
    return nullptr;
}

} // namespace

CMailAccount* AutoDetectAccount(HWND owner)
{
    CImportPlatform& platform = SystemImportPlatform();
    // The list owns its items, so the early returns below release the accounts still in it.
    CItemList candidates(true);
    if (!CollectDetectedAccounts(platform, candidates))
        return nullptr;
    if (candidates.GetCount() == 0)
    {
        MessageBoxA(owner, "No mail systems detected.", kProgramCaption, MB_OK);
        return nullptr;
    }
    CMailAccount* chosen = candidates.GetCount() == 1 ? static_cast<CMailAccount*>(candidates.GetAt(0))
                                                      : ChooseDetected(owner, candidates);
    if (chosen == nullptr)
        return nullptr;
    // Must come before the return: an account left in the list would be deleted with it. The
    // caller owns the result.
    CMailAccount* const account = TakeOut(candidates, chosen);
    ImportDetectedAccount(platform, owner, *account);
    return account;
}
