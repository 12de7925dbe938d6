// The program's property sheets: each page with its icon and a Help button,
// the sheet with a Help button and no Apply button, so that only OK applies.
#ifndef QUORBINET_BASE_PROPERTYSHEET_H
#define QUORBINET_BASE_PROPERTYSHEET_H

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstdint>

// The page of dialog resource dialog with the icon resource icon; its title
// is the dialog's caption.
PROPSHEETPAGEA PropertyPage(int dialog, int icon, DLGPROC procedure);

// Modal; the index of the first page shown is startPage. What PropertySheet
// answers: positive when OK closed the sheet.
INT_PTR ShowPropertySheet(HWND owner, const char* caption, const PROPSHEETPAGEA* pages, UINT count,
                          UINT startPage);

// The answer to WM_NOTIFY of a page that applies itself with apply on OK;
// when apply refuses, the sheet stays open on the page.
INT_PTR AnswerApply(HWND page, LPARAM lParam, bool (*apply)(HWND));

// The same for a page of a sheet that reopens on the page last shown: on
// becoming active the page stores its index in lastPage.
INT_PTR AnswerIndexedPage(HWND page, LPARAM lParam, std::uint32_t& lastPage, std::uint32_t index,
                          bool (*apply)(HWND));

// The procedure of a page that only fills itself with init and applies
// itself with apply on OK.
template <void (*init)(HWND), bool (*apply)(HWND)>
INT_PTR CALLBACK ApplyingPageProc(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        init(page);
        return TRUE;
    case WM_NOTIFY:
        return AnswerApply(page, lParam, apply);
    default:
        return FALSE;
    }
}

#endif
