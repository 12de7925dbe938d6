/*
 * Lets the user add, remove, reorder and edit icons on copies kept as the item data of a list box.
 * The line order is the icon order, and g_iconsPage records whether the page still owns the
 * copies. OK moves the copies into g_icons, saves them and shows them again. Closing the sheet any
 * other way deletes them when the page is destroyed.
 */
#include "tray/IconsPage.h"

#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "tray/IconList.h"
#include "tray/IconProperties.h"

namespace
{

constexpr DWORD kIconsHelpTopic = 110;

// The page is modal and opens once per sheet.
struct CIconsPageState
{
    HWND iconOwner = nullptr;
    void (*saveSettings)() = nullptr;
    // The copies are the list's item data until OK hands them to the icon
    // list.
    bool ownsCopies = false;
};

CIconsPageState g_iconsPage;

HWND List(HWND page)
{
    return GetDlgItem(page, IDC_ICONS_LIST);
}

int LineCount(HWND page)
{
    return static_cast<int>(SendMessageA(List(page), LB_GETCOUNT, 0, 0));
}

int Selection(HWND page)
{
    return static_cast<int>(SendMessageA(List(page), LB_GETCURSEL, 0, 0));
}

CTrayIcon* CopyAt(HWND page, int line)
{
    return reinterpret_cast<CTrayIcon*>(SendMessageA(List(page), LB_GETITEMDATA, line, 0));
}

// The line's index, or -1 when the list box refused it.
int InsertLine(HWND page, int line, CTrayIcon* copy)
{
    // A line of -1 appends at the end, and LB_INSERTSTRING does not sort, so the given order is
    // kept. Failures come back as negative values.
    const int index = static_cast<int>(
        SendMessageA(List(page), LB_INSERTSTRING, line, reinterpret_cast<LPARAM>(copy->Name)));
    if (index >= 0)
        SendMessageA(List(page), LB_SETITEMDATA, index, reinterpret_cast<LPARAM>(copy));
    return index;
}

void EnableButtons(HWND page)
{
    const int selected = Selection(page);
    const int count = LineCount(page);
    EnableWindow(GetDlgItem(page, IDC_ICONS_PROPERTIES), selected >= 0);
    EnableWindow(GetDlgItem(page, IDC_ICONS_REMOVE), selected >= 0);
    EnableWindow(GetDlgItem(page, IDC_ICONS_UP), selected > 0);
    EnableWindow(GetDlgItem(page, IDC_ICONS_DOWN), selected >= 0 && selected < count - 1);
}

// The line shows its copy's name as it is now.
void RefreshSelectedLine(HWND page)
{
    const int selected = Selection(page);
    if (selected < 0)
        return;
    // Fetched before the deletion, because the item data goes with the line. A list box cannot
    // rename a line, so it is deleted and inserted again, which also loses the selection.
    CTrayIcon* copy = CopyAt(page, selected);
    SendMessageA(List(page), LB_DELETESTRING, selected, 0);
    InsertLine(page, selected, copy);
    SendMessageA(List(page), LB_SETCURSEL, selected, 0);
}

void DeleteCopies(HWND page)
{
    // The item data holds the pointers, so the copies must be deleted before the list is emptied.
    for (int line = LineCount(page) - 1; line >= 0; --line)
        delete CopyAt(page, line);
    SendMessageA(List(page), LB_RESETCONTENT, 0, 0);
}

void OnInitPage(HWND page)
{
    SetWaitCursor(TRUE);
    ForEachIcon(g_icons,
                [page](CTrayIcon& icon)
                {
                    CTrayIcon* copy = new CTrayIcon;
                    copy->CopyFrom(icon);
                    // A refused line leaves no one else holding the copy.
                    if (InsertLine(page, -1, copy) < 0)
                        delete copy;
                });
    g_iconsPage.ownsCopies = true;
    SendMessageA(List(page), LB_SETCURSEL, 0, 0);
    EnableButtons(page);
    SetWaitCursor(FALSE);
}

void OnProperties(HWND page)
{
    const int selected = Selection(page);
    if (selected < 0)
        return;
    RefreshSelectedLine(page);
    ShowIconProperties(page, *CopyAt(page, selected));
    // The sheet may have changed the name, while the list box still shows the text it was given
    // earlier.
    RefreshSelectedLine(page);
}

void OnAdd(HWND page)
{
    CTrayIcon* icon = new CTrayIcon;
    icon->LoadIconImages();
    const int line = InsertLine(page, -1, icon);
    if (line < 0)
    {
        delete icon;
        return;
    }
    SendMessageA(List(page), LB_SETCURSEL, line, 0);
    EnableButtons(page);
    // Cancelling the properties does not undo the addition; the new icon stays in the list with
    // its defaults.
    OnProperties(page);
}

void OnRemove(HWND page)
{
    const int selected = Selection(page);
    // The selection is tested first, so the question appears only when there is something to
    // delete.
    if (selected < 0 ||
        MessageBoxA(page, "Delete selected Icon?", kProgramCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Deleted before its line, which holds the pointer to it.
    delete CopyAt(page, selected);
    SendMessageA(List(page), LB_DELETESTRING, selected, 0);
    const int count = LineCount(page);
    SendMessageA(List(page), LB_SETCURSEL, selected < count ? selected : count - 1, 0);
    EnableButtons(page);
}

// step is -1 for up, +1 for down.
void OnMove(HWND page, int step)
{
    const int selected = Selection(page);
    const int target = selected + step;
    // No selection needs its own test: -1 with a step of 1 gives target 0, which would pass the
    // range check.
    if (selected < 0 || target < 0 || target >= LineCount(page))
        return;
    CTrayIcon* copy = CopyAt(page, selected);
    SendMessageA(List(page), LB_DELETESTRING, selected, 0);
    // The target counts lines after the deletion. Moving B down in A, B, C leaves A, C, and
    // inserting at 2 gives A, C, B; moving it up inserts at 0 and gives B, A, C.
    InsertLine(page, target, copy);
    SendMessageA(List(page), LB_SETCURSEL, target, 0);
    EnableButtons(page);
}

const CItemListActions kListActions = {OnProperties, EnableButtons, RefreshSelectedLine};

BOOL OnCommand(HWND page, UINT id, UINT code)
{
    switch (id)
    {
    case IDC_ICONS_ADD:
        OnAdd(page);
        return TRUE;
    case IDC_ICONS_PROPERTIES:
        OnProperties(page);
        return TRUE;
    case IDC_ICONS_REMOVE:
        OnRemove(page);
        return TRUE;
    case IDC_ICONS_UP:
        OnMove(page, -1);
        return TRUE;
    case IDC_ICONS_DOWN:
        OnMove(page, 1);
        return TRUE;
    case IDC_ICONS_LIST:
        AnswerItemListNotification(page, code, kListActions);
        return TRUE;
    default:
        return FALSE;
    }
}

// The copies replace the live icons, in the order of the list.
bool OnApply(HWND page)
{
    SetWaitCursor(TRUE);
    // The live icons must still exist while they are taken out of the notification area, so this
    // precedes their deletion.
    RemoveAllFromTray(g_iconsPage.iconOwner);
    DeleteAllIcons();
    for (int line = 0; line < LineCount(page); ++line)
    {
        CTrayIcon* copy = CopyAt(page, line);
        // The old icons are gone from the notification area, so no copy is shown there until
        // UpdateAll runs.
        copy->notInTray = 1;
        g_icons.AddTail(copy);
    }
    // The icon list owns the copies from here on; with the flag still set, WM_DESTROY would delete
    // icons that g_icons holds.
    g_iconsPage.ownsCopies = false;
    SendMessageA(List(page), LB_RESETCONTENT, 0, 0);
    // Runs after g_icons has been rebuilt, so that the new icons are the ones stored.
    g_iconsPage.saveSettings();
    UpdateAll(g_iconsPage.iconOwner);
    SetWaitCursor(FALSE);
    return true;
}

INT_PTR CALLBACK IconsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return AnswerIndexedPage(page, lParam, g_settings.LastPropPage, kIconsPageIndex, OnApply);
    case WM_DESTROY:
        // Also reached after OK, when the flag is already false and nothing is deleted.
        if (g_iconsPage.ownsCopies)
            DeleteCopies(page);
        g_iconsPage.ownsCopies = false;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA IconsPage(HWND iconOwner, void (*saveSettings)())
{
    g_iconsPage.iconOwner = iconOwner;
    g_iconsPage.saveSettings = saveSettings;
    return PropertyPage(IDD_ICONS_PAGE, IDI_PAGE_ICONS, GuardedDialogProc<IconsPageProc, kIconsHelpTopic>);
}
