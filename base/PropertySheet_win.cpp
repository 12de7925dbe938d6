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
    sheet.nStartPage = startPage < count ? startPage : 0;
    sheet.ppsp = pages;
    return PropertySheetA(&sheet);
}
