/*
 * Builds property sheets and answers their notifications. Pages made by PropertyPage go as an
 * array to ShowPropertySheet, which runs the sheet modally. Meanwhile the two answer functions
 * leave the sheet its verdict in DWLP_MSGRESULT and return TRUE, or return FALSE for notifications
 * they do not handle.
 */
#include "base/PropertySheet.h"

#include "base/Program.h"

PROPSHEETPAGEA PropertyPage(int dialog, int icon, DLGPROC procedure)
{
    PROPSHEETPAGEA page = {};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USEICONID | PSP_HASHELP;
    page.hInstance = g_instance;
    page.pszTemplate = MAKEINTRESOURCEA(dialog);
    page.pszIcon = MAKEINTRESOURCEA(icon);
    page.pfnDlgProc = procedure;
    return page;
}

INT_PTR ShowPropertySheet(HWND owner, const char* caption, const PROPSHEETPAGEA* pages, UINT count,
                          UINT startPage)
{
    PROPSHEETHEADERA sheet = {};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_HASHELP | PSH_NOAPPLYNOW;
    sheet.hwndParent = owner;
    sheet.hInstance = g_instance;
    sheet.pszCaption = caption;
    sheet.nPages = count;
    // An index past the last page falls back to the first: 5 in a sheet of 3 pages becomes 0.
    sheet.nStartPage = startPage < count ? startPage : 0;
    sheet.ppsp = pages;
    return PropertySheetA(&sheet);
}

INT_PTR AnswerApply(HWND page, LPARAM lParam, bool (*apply)(HWND))
{
    if (reinterpret_cast<const NMHDR*>(lParam)->code != PSN_APPLY)
        return FALSE;
    SetWindowLongPtrA(page, DWLP_MSGRESULT, apply(page) ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
    return TRUE;
}

INT_PTR AnswerIndexedPage(HWND page, LPARAM lParam, std::uint32_t& lastPage, std::uint32_t index,
                          bool (*apply)(HWND))
{
    if (reinterpret_cast<const NMHDR*>(lParam)->code != PSN_SETACTIVE)
        return AnswerApply(page, lParam, apply);
    lastPage = index;
    // Zero lets the page become active; -1 would refuse it.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
    return TRUE;
}
