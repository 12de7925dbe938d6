/*
 * Runs the modal Accounts dialog directly on g_accounts, with no working copy to discard. Opening
 * it shuts the accounts down before they can be edited or deleted, and closing it by any of its
 * buttons starts them again. Each list box line carries its CMailAccount pointer as item data, so
 * commands get from the selection to the account without relying on the order of g_accounts. New
 * accounts belong to a unique_ptr until the user confirms them; then the list takes them over.
 */
#include "options/AccountsDialog.h"

#include "accounts/AccountList.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "check/MessageList.h"
#include "import/SystemImport.h"
#include "resources/resource.h"
#include "tray/IconList.h"

#include <memory>

namespace
{

constexpr DWORD kAccountsHelpTopic = 13;

HWND AccountLines(HWND dialog)
{
    return GetDlgItem(dialog, IDC_ACCOUNTS_LIST);
}

void EnableAccountButtons(HWND dialog, bool on)
{
    EnableWindow(GetDlgItem(dialog, IDC_ACCOUNTS_PROPERTIES), on);
    EnableWindow(GetDlgItem(dialog, IDC_ACCOUNTS_REMOVE), on);
}

// The sorted list puts the line at its name's place; returns that line.
LRESULT AddLine(HWND dialog, CMailAccount* account)
{
    const LRESULT line =
        SendMessageA(AccountLines(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(account->Name));
    // The pointer goes in by the position LB_ADDSTRING returned, since sorting may put the line
    // anywhere. It must stay valid as long as the line exists.
    SendMessageA(AccountLines(dialog), LB_SETITEMDATA, static_cast<WPARAM>(line),
                 reinterpret_cast<LPARAM>(account));
    return line;
}

void SelectLine(HWND dialog, LRESULT line)
{
    SendMessageA(AccountLines(dialog), LB_SETCURSEL, static_cast<WPARAM>(line), 0);
}

void OnInitDialog(HWND dialog)
{
    SetWaitCursor(TRUE);
    ShutdownAccounts(g_accounts);
    for (std::uint32_t i = 0; i < g_accounts.GetCount(); ++i)
        AddLine(dialog, AccountAt(g_accounts, i));
    // The Properties and Remove buttons are enabled only while there is a line to act on;
    // AddAccount turns them on again after the first addition.
    if (g_accounts.GetCount() > 0)
        SelectLine(dialog, 0);
    else
        EnableAccountButtons(dialog, false);
    SetWaitCursor(FALSE);
}

// The account list owns the account from here on.
void AddAccount(HWND dialog, std::unique_ptr<CMailAccount> account)
{
    CMailAccount* added = account.release();
    g_accounts.AddHead(added);
    SelectLine(dialog, AddLine(dialog, added));
    EnableAccountButtons(dialog, true);
}

void OnAdd(HWND dialog)
{
    // If the choice or the set-up is cancelled, the unique_ptr deletes the account and g_accounts
    // is never touched.
    std::unique_ptr<CMailAccount> account(ChooseNewAccount(dialog));
    if (account != nullptr && account->SetUpNew(dialog))
        AddAccount(dialog, std::move(account));
}

void OnAutoDetect(HWND dialog)
{
    std::unique_ptr<CMailAccount> account(AutoDetectAccount(dialog));
    if (account != nullptr && account->EditProperties(dialog))
        AddAccount(dialog, std::move(account));
}

// The account of the selected line, null when none is selected.
CMailAccount* SelectedAccount(HWND dialog, LRESULT& line)
{
    line = SendMessageA(AccountLines(dialog), LB_GETCURSEL, 0, 0);
    // LB_ERR means no line is selected, as in an empty list; callers must check for null before
    // using line.
    if (line == LB_ERR)
        return nullptr;
    return reinterpret_cast<CMailAccount*>(SendMessageA(AccountLines(dialog), LB_GETITEMDATA, line, 0));
}

// A renamed account's line moves to the name's place.
void OnProperties(HWND dialog)
{
    LRESULT line = LB_ERR;
    CMailAccount* account = SelectedAccount(dialog, line);
    if (account == nullptr || !account->EditProperties(dialog))
        return;
    // The list box sorts a line only when it is added, so the old line is deleted and a new one
    // added under the current name.
    SendMessageA(AccountLines(dialog), LB_DELETESTRING, static_cast<WPARAM>(line), 0);
    SelectLine(dialog, AddLine(dialog, account));
}

// Icons, schedule entries and rules that name the account keep its name.
void DiscardAccount(CMailAccount* account)
{
    // The account leaves g_accounts before it is deleted, so the list never holds a dangling
    // pointer. Its messages are removed by name, which has to happen while account->Name still
    // exists.
    for (std::uint32_t i = 0; i < g_accounts.GetCount(); ++i)
        if (AccountAt(g_accounts, i) == account)
        {
            g_accounts.RemoveAt(i);
            break;
        }
    RemoveAccountMessages(g_messages, account->Name);
    delete account;
}

void OnRemove(HWND dialog)
{
    LRESULT line = LB_ERR;
    CMailAccount* account = SelectedAccount(dialog, line);
    if (account == nullptr || MessageBoxA(dialog, "Delete selected Account?", kProgramCaption,
                                          MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return;
    DiscardAccount(account);
    const LRESULT left = SendMessageA(AccountLines(dialog), LB_DELETESTRING, static_cast<WPARAM>(line), 0);
    if (left <= 0)
        EnableAccountButtons(dialog, false);
    else
        SelectLine(dialog, line < left ? line : left - 1);
}

void OnClose(HWND dialog)
{
    SetWaitCursor(TRUE);
    InitialiseAccounts(g_accounts);
    RepairDefaultAccounts(g_accounts);
    SetWaitCursor(FALSE);
    EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, UINT control, UINT notification)
{
    switch (control)
    {
    case IDC_ACCOUNTS_ADD:
        OnAdd(dialog);
        break;
    case IDC_ACCOUNTS_AUTO_DETECT:
        OnAutoDetect(dialog);
        break;
    case IDC_ACCOUNTS_PROPERTIES:
        OnProperties(dialog);
        break;
    case IDC_ACCOUNTS_REMOVE:
        OnRemove(dialog);
        break;
    case IDC_ACCOUNTS_LIST:
        if (notification == LBN_DBLCLK)
            OnProperties(dialog);
        break;
    // The dialog manager sends IDCANCEL for Esc and the title bar's close box, so these also go
    // through OnClose and the accounts are initialised again.
    case IDC_ACCOUNTS_CLOSE:
    case IDOK:
    case IDCANCEL:
        OnClose(dialog);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK AccountsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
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

void ShowAccountsDialog(HWND owner)
{
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_ACCOUNTS), owner,
                    GuardedDialogProc<AccountsDialogProc, kAccountsHelpTopic>, 0);
}
