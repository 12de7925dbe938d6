/*
 * Wraps the window, dialog and shell calls that dialogs share. The helpers keep no state between
 * calls. The two choosers return nonzero only when a path was obtained, and LoadFilter prepares
 * the filter list that ChooseFile takes. CentreWindow gathers the rectangles and leaves the
 * arithmetic to CentredPosition, which calls nothing of the system.
 */
#include "base/WindowHelpers.h"

#include "base/Program.h"

#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>
#include <shlobj.h>

void SetWaitCursor(BOOL on)
{
    SetCursor(LoadCursor(nullptr, on ? IDC_WAIT : IDC_ARROW));
}

POINT CentredPosition(const RECT& window, const RECT& reference, const RECT& workArea)
{
    const LONG w = window.right - window.left;
    const LONG h = window.bottom - window.top;
    POINT at;
    // Half the spare width goes to each side: a window 200 wide over a reference from 100 to 500
    // lands at 200; a work area ending at 350 then pulls it back to 150.
    at.x = reference.left + (reference.right - reference.left - w) / 2;
    at.y = reference.top + (reference.bottom - reference.top - h) / 2;
    if (at.x + w > workArea.right)
        at.x = workArea.right - w;
    else if (at.x < workArea.left)
        at.x = workArea.left;
    if (at.y + h > workArea.bottom)
        at.y = workArea.bottom - h;
    else if (at.y < workArea.top)
        at.y = workArea.top;
    return at;
}

void CentreWindow(HWND window, HWND reference)
{
    RECT rect;
    RECT referenceRect;
    RECT workArea;
    GetWindowRect(window, &rect);
    GetWindowRect(reference, &referenceRect);
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0))
        SetRect(&workArea, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const POINT at = CentredPosition(rect, referenceRect, workArea);
    // All the rectangles are in screen coordinates, which SetWindowPos expects of a top-level
    // window; a child's position would be taken relative to its parent.
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL FileExists(const char* path)
{
    OFSTRUCT info;
    return OpenFile(path, &info, OF_EXIST) != HFILE_ERROR;
}

BOOL ChooseFile(HWND owner, const char* title, char* path, const char* filter)
{
    // The dialog writes into its own buffer, so a cancelled choice leaves the
    // caller's path as it was.
    char chosen[256];
    // An initial name longer than 255 bytes is cut, as the dialog needs a terminated buffer.
    lstrcpynA(chosen, path, sizeof chosen);
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.hInstance = g_instance;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen;
    dialog.nMaxFile = sizeof chosen;
    dialog.lpstrTitle = title;
    dialog.Flags = OFN_EXPLORER | OFN_SHOWHELP;
    if (!GetOpenFileNameA(&dialog))
        return FALSE;
    lstrcpyA(path, chosen);
    return TRUE;
}

BOOL ChooseFolder(HWND owner, char* path)
{
    char displayName[MAX_PATH];
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = "Choose Folder";
    LPITEMIDLIST item = SHBrowseForFolderA(&browse);
    if (item == nullptr)
        return FALSE;
    // Fails for an item outside the file system, such as a virtual folder; the item list is the
    // caller's to free either way.
    const BOOL found = SHGetPathFromIDListA(item, path);
    CoTaskMemFree(item);
    return found;
}

const char* LoadFilter(UINT id, char* buffer, int size)
{
    // The list needs a second zero after its last "|": keep room for it.
    const int length = LoadStringA(g_instance, id, buffer, size - 1);
    for (int i = 0; i < length; ++i)
    {
        if (buffer[i] == '|')
            buffer[i] = '\0';
    }
    // At most size - 2 characters were loaded, so both zeros fit; a missing string gives an empty
    // list.
    buffer[length] = '\0';
    buffer[length + 1] = '\0';
    return buffer;
}

void RefuseField(HWND dialog, int field, const char* text, const char* caption, UINT style)
{
    // A property page that refuses the sheet's OK may not be the one shown.
    if ((GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) != 0)
    {
        HWND sheet = GetParent(dialog);
        const LRESULT index = SendMessageA(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(dialog), 0);
        if (index >= 0)
            SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    MessageBoxA(dialog, text, caption, style);
    // Set only once the box has closed, as the box takes the focus while it is open.
    SetFocus(GetDlgItem(dialog, field));
}

bool IsChecked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void AnswerItemListNotification(HWND dialog, UINT code, const CItemListActions& actions)
{
    switch (code)
    {
    case LBN_DBLCLK:
        actions.open(dialog);
        break;
    case LBN_SELCHANGE:
        actions.selectionChanged(dialog);
        break;
    case LBN_SETFOCUS:
        actions.focused(dialog);
        break;
    default:
        break;
    }
}
