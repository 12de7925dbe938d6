/*
 * Runs a property page whose list lines carry pointers to the entries of a working copy of
 * g_schedule. OnInitPage makes the copy, the buttons change the copy and the lines together, and
 * OnApply puts the copy in place of the live entries, saves them and releases it. Destroying the
 * page before that simply drops the copy. SchedulePage has to store the two callbacks before the
 * sheet opens, since OnApply calls them without a null test.
 */
#include "schedule/SchedulePage.h"

#include "base/ActivityLog.h"
#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"
#include "schedule/ScheduleEntryDialog.h"
#include "settings/GlobalSettings.h"

namespace
{

constexpr DWORD kScheduleHelpTopic = 198;
// A line shows at most 99 characters of its entry's description.
constexpr std::size_t kLineTextSize = 100;

// The page is modal and opens once per sheet.
struct CSchedulePageState
{
    std::unique_ptr<CSettingsKey> (*openSettings)() = nullptr;
    void (*saveSettings)() = nullptr;
    // The entries the lines show, as their item data; gone once OK has
    // copied them into the live schedule or the page has closed.
    std::unique_ptr<CSchedule> working;
};

CSchedulePageState g_schedulePage;

HWND List(HWND page)
{
    return GetDlgItem(page, IDC_SCHEDULE_LIST);
}

// LB_ERR, which is -1, when no line is selected; callers test for a negative value.
int Selection(HWND page)
{
    return static_cast<int>(SendMessageA(List(page), LB_GETCURSEL, 0, 0));
}

// Only for a line that exists: for a bad index the list box answers LB_ERR, which the cast would
// turn into a meaningless pointer.
CScheduleEntry* EntryAt(HWND page, int line)
{
    return reinterpret_cast<CScheduleEntry*>(SendMessageA(List(page), LB_GETITEMDATA, line, 0));
}

// The line's index, or -1 when the list box refused it.
int InsertLine(HWND page, int line, CScheduleEntry* entry)
{
    char text[kLineTextSize];
    entry->Describe(text, sizeof text);
    // LB_INSERTSTRING does not sort, so the lines keep the order of the entries; line -1 appends
    // at the end.
    const int index =
        static_cast<int>(SendMessageA(List(page), LB_INSERTSTRING, line, reinterpret_cast<LPARAM>(text)));
    // This pointer is the only link from a line to its entry, and EntryAt depends on it.
    if (index >= 0)
        SendMessageA(List(page), LB_SETITEMDATA, index, reinterpret_cast<LPARAM>(entry));
    return index;
}

void EnableButtons(HWND page)
{
    const bool selected = Selection(page) >= 0;
    EnableWindow(GetDlgItem(page, IDC_SCHEDULE_EDIT), selected);
    EnableWindow(GetDlgItem(page, IDC_SCHEDULE_REMOVE), selected);
}

// The selected line describes its entry as it is now.
void RefreshSelectedLine(HWND page)
{
    const int selected = Selection(page);
    if (selected < 0)
        return;
    // Read before the line is deleted, because the item data goes with the line.
    CScheduleEntry* entry = EntryAt(page, selected);
    // A list box cannot change a line's text in place, so the line is deleted and inserted again
    // at the same index. That loses the selection, which is then set again.
    SendMessageA(List(page), LB_DELETESTRING, selected, 0);
    InsertLine(page, selected, entry);
    SendMessageA(List(page), LB_SETCURSEL, selected, 0);
}

void OnInitPage(HWND page)
{
    SetWaitCursor(TRUE);
    g_schedulePage.working = std::make_unique<CSchedule>();
    for (const CScheduleEntry* entry = g_schedule.First(); entry != nullptr; entry = entry->Next())
    {
        // The line must point at the copy and not at the live entry, or edits would reach
        // g_schedule before OK.
        CScheduleEntry* copy = g_schedulePage.working->Append(*entry);
        // Removing a copy that got no line keeps lines and working entries matched one to one.
        if (InsertLine(page, -1, copy) < 0)
            g_schedulePage.working->Remove(copy);
    }
    // With an empty list this selects nothing, and EnableButtons then disables Edit and Remove.
    SendMessageA(List(page), LB_SETCURSEL, 0, 0);
    EnableButtons(page);
    CheckDlgButton(page, IDC_SCHEDULE_CHECK_ON_START, g_schedule.CheckOnStart ? BST_CHECKED : BST_UNCHECKED);
    SetWaitCursor(FALSE);
}

void OnEdit(HWND page)
{
    RefreshSelectedLine(page);
    const int selected = Selection(page);
    if (selected < 0)
        return;
    // The result is not needed: after Cancel the entry is unchanged, and the refresh writes the
    // same text again.
    EditScheduleEntry(page, *EntryAt(page, selected));
    RefreshSelectedLine(page);
}

// The new entry stays in the working copy even when its dialog is cancelled.
void OnAdd(HWND page)
{
    RefreshSelectedLine(page);
    // The new entry starts with the defaults of CScheduleEntry.
    CScheduleEntry* entry = g_schedulePage.working->Append(CScheduleEntry());
    const int line = InsertLine(page, -1, entry);
    if (line < 0)
    {
        g_schedulePage.working->Remove(entry);
        return;
    }
    // OnEdit works on the selected line, so the new line must be selected first. Selecting by
    // message sends no LBN_SELCHANGE, hence the explicit EnableButtons.
    SendMessageA(List(page), LB_SETCURSEL, line, 0);
    EnableButtons(page);
    OnEdit(page);
}

void OnRemove(HWND page)
{
    RefreshSelectedLine(page);
    const int selected = Selection(page);
    if (selected < 0 || MessageBoxA(page, "Delete selected schedule entry?", kProgramCaption,
                                    MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The pointer is fetched while the line exists, and the line goes before the entry, so that no
    // line refers to a removed entry.
    CScheduleEntry* entry = EntryAt(page, selected);
    SendMessageA(List(page), LB_DELETESTRING, selected, 0);
    g_schedulePage.working->Remove(entry);
    SendMessageA(List(page), LB_SETCURSEL, selected, 0);
    EnableButtons(page);
}

const CItemListActions kListActions = {OnEdit, EnableButtons, RefreshSelectedLine};

BOOL OnCommand(HWND page, UINT id, UINT code)
{
    switch (id)
    {
    case IDC_SCHEDULE_ADD:
        OnAdd(page);
        return TRUE;
    case IDC_SCHEDULE_EDIT:
        OnEdit(page);
        return TRUE;
    case IDC_SCHEDULE_REMOVE:
        OnRemove(page);
        return TRUE;
    case IDC_SCHEDULE_LIST:
        AnswerItemListNotification(page, code, kListActions);
        return TRUE;
    default:
        return FALSE;
    }
}

// The working copy's entries replace the live ones, in the order of the list.
bool OnApply(HWND page)
{
    SetWaitCursor(TRUE);
    // Null once the copy has been taken over; without this test a second call would have no
    // entries to read.
    if (g_schedulePage.working != nullptr)
    {
        // Append adds to what is there, so without Clear the old entries would stay in front of
        // the new ones.
        g_schedule.Clear();
        for (const CScheduleEntry* entry = g_schedulePage.working->First(); entry != nullptr;
             entry = entry->Next())
            g_schedule.Append(*entry);
        // Taken straight from the check box, as the working copy does not track it.
        g_schedule.CheckOnStart =
            IsDlgButtonChecked(page, IDC_SCHEDULE_CHECK_ON_START) == BST_CHECKED ? 1 : 0;
        // The live schedule has already changed here; if the key cannot be opened, the new entries
        // hold only in memory and the log gets an error.
        if (auto settingsKey = g_schedulePage.openSettings())
            g_schedule.Save(*settingsKey, g_activityLog);
        else
            g_activityLog.AddError("The schedule could not be saved: the settings key cannot be opened.");
        g_schedulePage.working.reset();
    }
    // Runs even when there was no working copy to take over.
    g_schedulePage.saveSettings();
    SetWaitCursor(FALSE);
    return true;
}

INT_PTR CALLBACK SchedulePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return AnswerIndexedPage(page, lParam, g_settings.LastPropPage, kSchedulePageIndex, OnApply);
    case WM_DESTROY:
        // A sheet closed with Cancel changes nothing.
        g_schedulePage.working.reset();
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// The callbacks go into the file's state because the page procedure reads them from there, not
// from the returned structure.
PROPSHEETPAGEA SchedulePage(std::unique_ptr<CSettingsKey> (*openSettings)(), void (*saveSettings)())
{
    g_schedulePage.openSettings = openSettings;
    g_schedulePage.saveSettings = saveSettings;
    return PropertyPage(IDD_SCHEDULE_PAGE, IDI_PAGE_SCHEDULE,
                        GuardedDialogProc<SchedulePageProc, kScheduleHelpTopic>);
}
