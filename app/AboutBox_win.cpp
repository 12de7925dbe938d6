/*
 * Shows a one-page modal property sheet and fills its page when WM_INITDIALOG arrives. The page
 * reads the program's own version resource, replaces each control's text with the entry that text
 * names, and adds the Windows version. Two fonts are shared through globals from the page's
 * creation to its WM_DESTROY.
 */
#include "app/AboutBox.h"

#include "app/Application.h"
#include "base/Help.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <vector>

namespace
{

constexpr DWORD kAboutHelpTopic = 7;
constexpr DWORD kMakerHelpTopic = 15;

// The page's two fonts, made when it opens and deleted when it goes.
HFONT g_textFont = nullptr;
HFONT g_smallFont = nullptr;

// A positive height is the cell height, internal leading included. With no face name, the system
// picks a font from the other attributes, here a proportional sans serif.
HFONT MakeFont(int height)
{
    return CreateFontA(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, nullptr);
}

void SetFont(HWND page, int control, HFONT font)
{
    // FALSE asks for no immediate redraw; the page is still hidden while its fonts are set.
    SendDlgItemMessageA(page, control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// Each control names, in its resource text, the entry of the version resource
// it shows.
void ShowVersionEntry(HWND page, int control, const std::vector<char>& versionInfo)
{
    char entry[64];
    // The entry name must be read before the value overwrites it, so this works once per created
    // page. With 63 characters at most, the path takes up to 88 and fits its buffer.
    GetDlgItemTextA(page, control, entry, sizeof entry);
    char path[128];
    // The block is named by language and code page in hex: 0409 is US English, 04E4 is 1252. A
    // resource with another pair is not found.
    std::snprintf(path, sizeof path, "\\StringFileInfo\\040904E4\\%s", entry);
    void* value = nullptr;
    UINT length = 0;
    // The value points into versionInfo, which must outlive its use; the control takes its own
    // copy.
    if (VerQueryValueA(versionInfo.data(), path, &value, &length) && length > 0)
    {
        SetDlgItemTextA(page, control, static_cast<const char*>(value));
        return;
    }
    char error[32];
    std::snprintf(error, sizeof error, "Error %lu", GetLastError());
    SetDlgItemTextA(page, control, error);
}

// Empty when the program file has no version resource.
std::vector<char> ReadOwnVersionInfo()
{
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeA(program, &unused);
    std::vector<char> info(size);
    // A size of 0 stops the test before the read; a failed read drops the zero-filled buffer, so
    // callers need only test for empty.
    if (size == 0 || !GetFileVersionInfoA(program, 0, size, info.data()))
        info.clear();
    return info;
}

void OnInitPage(HWND page)
{
    ShowWindow(page, SW_HIDE);
    g_textFont = MakeFont(14);
    g_smallFont = MakeFont(11);
    // The parent is the sheet, so the whole box is centred and not just the page inside it.
    CentreWindow(GetParent(page), GetDesktopWindow());

    const std::vector<char> versionInfo = ReadOwnVersionInfo();
    if (!versionInfo.empty())
    {
        for (int control = IDC_ABOUT_COMPANY; control <= IDC_ABOUT_COPYRIGHT; ++control)
        {
            ShowVersionEntry(page, control, versionInfo);
            SetFont(page, control, control == IDC_ABOUT_COPYRIGHT ? g_smallFont : g_textFont);
        }
    }
    SetFont(page, IDC_ABOUT_RUNNING_ON, g_textFont);
    SetDlgItemTextA(page, IDC_ABOUT_OS_VERSION, WindowsVersionText(GetVersion()).c_str());
    ShowWindow(page, SW_SHOW);
}

void OnDestroyPage()
{
    // WM_SETFONT does not pass ownership to the controls, so the page must delete the fonts
    // itself.
    DeleteObject(g_textFont);
    DeleteObject(g_smallFont);
    g_textFont = nullptr;
    g_smallFont = nullptr;
}

INT_PTR OnNotify(HWND page, const NMHDR& notification)
{
    switch (notification.code)
    {
    case PSN_SETACTIVE:
        // A dialog procedure hands its notification result over in DWLP_MSGRESULT; 0 accepts the
        // activation, and TRUE says the result is set.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK AboutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_DESTROY:
        OnDestroyPage();
        return FALSE;
    case WM_NOTIFY:
        return OnNotify(page, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
        if (LOWORD(wParam) != IDC_ABOUT_MAKER)
            return FALSE;
        ShowHelpTopic(page, kMakerHelpTopic);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// Example: 0x05650004 has a clear top bit, low bytes 4 and 0 and high word 0x0565, giving
// "Microsoft Windows NT 4.0 (Build: 1381)". With the top bit set, a major version above 3 means
// Windows 95, else Win32s, where the mask removes that bit from the build.
std::string WindowsVersionText(DWORD version)
{
    const unsigned major = LOBYTE(LOWORD(version));
    const unsigned minor = HIBYTE(LOWORD(version));
    const unsigned build = HIWORD(version);
    char text[64];
    if ((version & 0x80000000u) == 0)
        std::snprintf(text, sizeof text, "Microsoft Windows NT %u.%u (Build: %u)", major, minor, build);
    else if (major > 3)
        std::snprintf(text, sizeof text, "Microsoft Windows 95 %u.%u", major, minor);
    else
        std::snprintf(text, sizeof text, "Microsoft Win32s %u.%u (Build: %u)", major, minor, build & 0x7FFF);
    return text;
}

void ShowAboutBox(HWND owner)
{
    PROPSHEETPAGEA page = {};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USEICONID | PSP_HASHELP;
    page.hInstance = g_instance;
    page.pszTemplate = "ABOUTBOX";
    page.pszIcon = MAKEINTRESOURCEA(IDI_PROGRAM_SMALL);
    page.pfnDlgProc = GuardedDialogProc<AboutPageProc, kAboutHelpTopic>;

    PROPSHEETHEADERA sheet = {};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_HASHELP | PSH_NOAPPLYNOW;
    sheet.hwndParent = owner;
    sheet.hInstance = g_instance;
    sheet.pszCaption = "Quorbinet";
    sheet.nPages = 1;
    sheet.ppsp = &page;
    // Returns only when the sheet is closed, so page and sheet can live on the stack.
    PropertySheetA(&sheet);
}
