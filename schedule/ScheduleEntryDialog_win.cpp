/*
 * Shows one schedule entry in a modal dialog and writes the controls back into that same entry on
 * OK. EditScheduleEntry leaves the entry's address in g_entryDialog, WM_INITDIALOG copies the
 * values into the controls, and clicks before OK change only the controls. IDOK runs TakeControls
 * before it ends the dialog, so Cancel leaves the entry untouched. The state is shared by the
 * whole file, so it serves one dialog at a time.
 */
#include "schedule/ScheduleEntryDialog.h"

#include "accounts/AccountList.h"
#include "base/CheckListBox.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"
#include "schedule/ScheduleFields.h"

#include <cstring>

namespace
{

constexpr DWORD kEntryHelpTopic = 5;

// The day boxes by the bits of CScheduleEntry::Days, Monday first.
const int kDayBoxes[] = {IDC_ENTRY_MONDAY, IDC_ENTRY_TUESDAY,  IDC_ENTRY_WEDNESDAY, IDC_ENTRY_THURSDAY,
                         IDC_ENTRY_FRIDAY, IDC_ENTRY_SATURDAY, IDC_ENTRY_SUNDAY};

// The controls that only an interval entry uses.
const int kIntervalControls[] = {IDC_ENTRY_INTERVAL, IDC_ENTRY_INTERVAL_TYPE, IDC_ENTRY_START_TIME,
                                 IDC_ENTRY_START_AM, IDC_ENTRY_START_PM,      IDC_ENTRY_STOP_TIME,
                                 IDC_ENTRY_STOP_AM,  IDC_ENTRY_STOP_PM};
const int kOnceControls[] = {IDC_ENTRY_ONCE_TIME, IDC_ENTRY_ONCE_AM, IDC_ENTRY_ONCE_PM};

// A time's field and its AM and PM buttons.
struct CTimeControls
{
    // A pointer to member, so that one loop in ShowTimes and one in TakeControls serve all rows of
    // kTimes.
    CScheduleTime CScheduleEntry::*time;
    int field;
    int am;
    int pm;
};

const CTimeControls kTimes[] = {
    {&CScheduleEntry::TimeOnce, IDC_ENTRY_ONCE_TIME, IDC_ENTRY_ONCE_AM, IDC_ENTRY_ONCE_PM},
    {&CScheduleEntry::TimeStart, IDC_ENTRY_START_TIME, IDC_ENTRY_START_AM, IDC_ENTRY_START_PM},
    {&CScheduleEntry::TimeStop, IDC_ENTRY_STOP_TIME, IDC_ENTRY_STOP_AM, IDC_ENTRY_STOP_PM},
};

// The position in this table is the number stored in IntervalType, 0 for Minutes and 1 for Hours.
// Reordering the texts, or letting the combo box sort them, would change what stored entries mean.
const char* const kIntervalTypes[] = {"Minutes", "Hours"};

// The dialog is modal and only one is open at a time.
struct CEntryDialogState
{
    // Points at the caller's entry while EditScheduleEntry runs and is null otherwise.
    CScheduleEntry* entry = nullptr;
    CCheckListBox accounts;
};

CEntryDialogState g_entryDialog;
// A template argument of CheckBoxSubclassProc, which is why it is a global object and not a member
// of the state.
CCheckListSlot g_entryAccountSlot;

void Check(HWND dialog, int id, bool checked)
{
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

template <std::size_t Count> void EnableControls(HWND dialog, const int (&ids)[Count], bool enabled)
{
    for (int id : ids)
        EnableWindow(GetDlgItem(dialog, id), enabled);
}

// Runs when either event button is clicked. Whatever is not a checked IDC_ENTRY_AT counts as an
// interval, the same choice TakeControls makes.
void EnableEventControls(HWND dialog)
{
    const bool once = IsChecked(dialog, IDC_ENTRY_AT);
    EnableControls(dialog, kOnceControls, once);
    EnableControls(dialog, kIntervalControls, !once);
}

void ShowAccounts(HWND dialog, const CScheduleEntry& entry)
{
    g_entryAccountSlot.list = &g_entryDialog.accounts;
    g_entryDialog.accounts.Attach(dialog, IDC_ENTRY_ACCOUNTS, &g_entryAccountSlot.previous,
                                  CheckBoxSubclassProc<g_entryAccountSlot>, TRUE);
    for (std::uint32_t i = 0; i < g_accounts.GetCount(); ++i)
        g_entryDialog.accounts.AddString(AccountAt(g_accounts, i)->Name);
    // The list is filled even though it is disabled, so that clearing the all-accounts box later
    // offers the names without another fill.
    if (entry.CheckAllMailSystems)
    {
        EnableWindow(g_entryDialog.accounts.Window(), FALSE);
        return;
    }
    // The list box finds names without regard to case; a stored name checks
    // only the line with exactly its text.
    char text[sizeof CMailAccount::Name];
    // Compares each line with each stored name, so the order of the two lists does not matter. A
    // stored name that matches no line checks nothing, and OK then leaves it out of the entry.
    for (int line = 0; line < g_entryDialog.accounts.GetCount(); ++line)
        for (std::uint32_t n = 0; n < entry.Accounts.GetCount(); ++n)
            if (g_entryDialog.accounts.GetText(line, text) >= 0 &&
                std::strcmp(text, entry.AccountName(n)) == 0)
                g_entryDialog.accounts.SetCheck(line, BST_CHECKED);
}

// The AM flag picks exactly one button of each pair: hour 7, minute 5 and AM 1 show "7:05" with
// the AM button checked.
void ShowTimes(HWND dialog, const CScheduleEntry& entry)
{
    for (const CTimeControls& controls : kTimes)
    {
        const CScheduleTime& time = entry.*controls.time;
        char text[kScheduleFieldSize];
        FormatTimeField(time, text, sizeof text);
        SetDlgItemTextA(dialog, controls.field, text);
        Check(dialog, controls.am, time.AM != 0);
        Check(dialog, controls.pm, time.AM == 0);
    }
}

void OnInitDialog(HWND dialog)
{
    SetWaitCursor(TRUE);
    const CScheduleEntry& entry = *g_entryDialog.entry;
    // The texts must be in the combo box before CB_SETCURSEL below can select one of them.
    for (const char* type : kIntervalTypes)
        SendDlgItemMessageA(dialog, IDC_ENTRY_INTERVAL_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    ShowAccounts(dialog, entry);
    Check(dialog, IDC_ENTRY_AT, entry.EventType == EventOnce);
    Check(dialog, IDC_ENTRY_EVERY, entry.EventType == EventInterval);
    Check(dialog, IDC_ENTRY_ALL_ACCOUNTS, entry.CheckAllMailSystems != 0);
    ShowTimes(dialog, entry);
    // An IntervalType outside the table selects nothing; TakeControls then finds CB_ERR and keeps
    // the stored number.
    SendDlgItemMessageA(dialog, IDC_ENTRY_INTERVAL_TYPE, CB_SETCURSEL, entry.IntervalType, 0);
    SetDlgItemInt(dialog, IDC_ENTRY_INTERVAL, static_cast<UINT>(entry.Interval), TRUE);
    // Tests the stored type twice instead of calling EnableEventControls: a type that is neither
    // once nor interval disables both groups until a button is clicked.
    EnableControls(dialog, kOnceControls, entry.EventType == EventOnce);
    EnableControls(dialog, kIntervalControls, entry.EventType == EventInterval);
    // Bit 0 is Monday and bit 6 Sunday: Days 5, binary 101, checks Monday and Wednesday. The shift
    // binds tighter than the mask.
    for (int day = 0; day < 7; ++day)
        Check(dialog, kDayBoxes[day], (static_cast<unsigned>(entry.Days) >> day & 1u) != 0);
    CentreWindow(dialog, GetParent(dialog));
    SetWaitCursor(FALSE);
}

// Checking the box clears the account lines for good: clearing it again enables the list, but the
// earlier checks do not come back.
void OnAllAccounts(HWND dialog)
{
    const bool all = IsChecked(dialog, IDC_ENTRY_ALL_ACCOUNTS);
    if (all)
    {
        for (int line = 0; line < g_entryDialog.accounts.GetCount(); ++line)
            g_entryDialog.accounts.SetCheck(line, BST_UNCHECKED);
        // Index -1 means every line, as with LB_SETSEL.
        g_entryDialog.accounts.SetSel(FALSE, -1);
    }
    EnableWindow(g_entryDialog.accounts.Window(), !all);
}

// Rebuilds the names from the checked lines. They are cleared first, so the old names do not pile
// up under the new ones, and an entry for all accounts ends with no names.
void TakeAccounts(HWND dialog, CScheduleEntry& entry)
{
    entry.ClearAccounts();
    entry.CheckAllMailSystems = IsChecked(dialog, IDC_ENTRY_ALL_ACCOUNTS) ? 1 : 0;
    if (entry.CheckAllMailSystems)
        return;
    char text[sizeof CMailAccount::Name];
    for (int line = 0; line < g_entryDialog.accounts.GetCount(); ++line)
        if (g_entryDialog.accounts.GetCheck(line) == BST_CHECKED &&
            g_entryDialog.accounts.GetText(line, text) >= 0)
            entry.AddAccount(text);
}

void TakeControls(HWND dialog, CScheduleEntry& entry)
{
    // With neither button checked the entry becomes an interval entry.
    entry.EventType = IsChecked(dialog, IDC_ENTRY_AT) ? EventOnce : EventInterval;
    char text[kScheduleFieldSize];
    for (const CTimeControls& controls : kTimes)
    {
        // A reference into the entry itself, so text that does not read keeps the previous hour
        // and minute, while the AM flag is still taken from the buttons.
        CScheduleTime& time = entry.*controls.time;
        GetDlgItemTextA(dialog, controls.field, text, sizeof text);
        ReadTimeField(text, time);
        time.AM = IsChecked(dialog, controls.am) ? 1 : 0;
    }
    GetDlgItemTextA(dialog, IDC_ENTRY_INTERVAL, text, sizeof text);
    ReadNumberField(text, entry.Interval);
    const LRESULT type = SendDlgItemMessageA(dialog, IDC_ENTRY_INTERVAL_TYPE, CB_GETCURSEL, 0, 0);
    // CB_ERR means no selection; storing it would put -1 into IntervalType.
    if (type != CB_ERR)
        entry.IntervalType = static_cast<int>(type);
    // Starts from zero so that cleared boxes lose their bits: Monday and Sunday give 1 + 64 = 65,
    // and no box at all gives 0.
    entry.Days = 0;
    for (int day = 0; day < 7; ++day)
        if (IsChecked(dialog, kDayBoxes[day]))
            entry.Days |= 1 << day;
    TakeAccounts(dialog, entry);
}

// Looks only at the control's id, not at the notification code.
void OnCommand(HWND dialog, UINT id)
{
    switch (id)
    {
    case IDC_ENTRY_AT:
    case IDC_ENTRY_EVERY:
        EnableEventControls(dialog);
        break;
    case IDC_ENTRY_ALL_ACCOUNTS:
        OnAllAccounts(dialog);
        break;
    case IDOK:
        SetWaitCursor(TRUE);
        TakeControls(dialog, *g_entryDialog.entry);
        SetWaitCursor(FALSE);
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK ScheduleEntryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_DRAWITEM:
        // Other owner-drawn controls are left to the default handling.
        if (wParam != IDC_ENTRY_ACCOUNTS)
            return FALSE;
        g_entryDialog.accounts.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        // The list object is global and outlives the window, so it is released here, before the
        // next opening attaches it again.
        g_entryDialog.accounts.Free();
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// A dialog that could not be created returns 0 or -1, which is not IDOK, so the caller sees FALSE
// just as after Cancel.
BOOL EditScheduleEntry(HWND owner, CScheduleEntry& entry)
{
    g_entryDialog.entry = &entry;
    const INT_PTR result = DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_SCHEDULE_ENTRY), owner,
                                           GuardedDialogProc<ScheduleEntryProc, kEntryHelpTopic>, 0);
    g_entryDialog.entry = nullptr;
    return result == IDOK;
}
