/*
 * Runs the property page on which a tray icon's name, colour, flags and accounts are edited.
 * IconGeneralPage must come first: it notes the icon to edit, and the page copies it into a
 * working icon when it opens. Controls are filled from that copy, and OnApply reads them back,
 * checks them and only then writes to the edited icon, so a cancelled or refused page leaves it
 * unchanged. The page's state is shared by the whole file, so only one such page can be open at a
 * time.
 */
#include "accounts/AccountList.h"
#include "base/CheckListBox.h"
#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/TextHelpers.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"
#include "tray/IconProperties.h"

#include <string>

namespace
{

constexpr DWORD kGeneralHelpTopic = 102;

// The sixteen colours in list order.
const COLORREF kColours[] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

// Used both to show the flags and to read them back, so a line added here covers both directions.
const CIconFlagBox kFlagBoxes[] = {
    {IDC_ICON_SHOW_NAME, &CTrayIcon::ShowName},
    {IDC_ICON_SHOW_UNREAD, &CTrayIcon::ShowUnread},
    {IDC_ICON_HIDE_IF_NO_NEW, &CTrayIcon::HideIconIfNoNew},
};

struct CGeneralPageState
{
    // Not owned: the icon must live for as long as the page can be applied.
    CTrayIcon* edited = nullptr;
    CCheckListBox accounts;
    CColorCombo colours;
    // The preview's image when it is a recoloured copy, which the page
    // destroys; null while it shows the icon's own image.
    HICON previewCopy = nullptr;
};

CGeneralPageState g_general;
CCheckListSlot g_accountSlot;

CTrayIcon& Working()
{
    return WorkingIcon<IDD_ICON_GENERAL_PAGE>();
}

COLORREF ColourRef(CIconColour colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

// A CIconColour starts with blue and a COLORREF with red, so the order is turned round: RGB(128,
// 0, 0) becomes {0, 0, 128, 0}. ColourRef does the reverse.
CIconColour IconColour(COLORREF colour)
{
    return CIconColour{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
}

void ShowPreview(HWND page)
{
    const COLORREF selected = g_general.colours.GetSelectedColor();
    // With no colour selected, the working icon keeps the one it has.
    if (selected != CLR_INVALID)
        Working().colour = IconColour(selected);
    // The image now on show is preferred, then the normal one; with neither, the preview is
    // emptied.
    HICON image = Working().shownImage != nullptr ? Working().shownImage : Working().images[TrayImageNormal];
    HICON shown = image != nullptr ? RecolourIcon(page, image, Working().colour) : nullptr;
    // The control gets the new image before the old copy is destroyed, as it would otherwise be
    // left drawing a dead handle.
    SendDlgItemMessageA(page, IDC_ICON_PREVIEW, STM_SETICON, reinterpret_cast<WPARAM>(shown), 0);
    if (g_general.previewCopy != nullptr)
        DestroyIcon(g_general.previewCopy);
    // RecolourIcon may hand back the very image it was given. That one belongs to the icon and
    // must not be destroyed here, so only a different handle is remembered.
    g_general.previewCopy = shown != image ? shown : nullptr;
}

void UncheckAllAccounts()
{
    for (int line = 0; line < g_general.accounts.GetCount(); ++line)
        g_general.accounts.SetCheck(line, BST_UNCHECKED);
    SendMessageA(g_general.accounts.Window(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void FillAccounts(HWND page)
{
    g_accountSlot.list = &g_general.accounts;
    g_general.accounts.Attach(page, IDC_ICON_ACCOUNTS, &g_accountSlot.previous,
                              CheckBoxSubclassProc<g_accountSlot>, !Working().AllMailSystems);
    for (std::uint32_t i = 0; i < g_accounts.GetCount(); ++i)
    {
        const char* name = AccountAt(g_accounts, i)->Name;
        g_general.accounts.AddString(name);
        SendDlgItemMessageA(page, IDC_ICON_DEFAULT_ACCOUNT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    // Names are matched as exact text. A stored name that has no line in the list checks nothing,
    // and it is dropped at the next apply, since only checked lines are collected.
    if (!Working().AllMailSystems)
        for (int line = 0; line < g_general.accounts.GetCount(); ++line)
        {
            char text[kIconAccountNameSize] = {};
            g_general.accounts.GetText(line, text);
            for (std::uint32_t i = 0; i < Working().accountNames.GetCount(); ++i)
                if (std::string(text) == Working().AccountNameAt(i))
                    g_general.accounts.SetCheck(line, BST_CHECKED);
        }
    CheckDlgButton(page, IDC_ICON_ALL_ACCOUNTS, Working().AllMailSystems ? BST_CHECKED : BST_UNCHECKED);
    const LRESULT found =
        SendDlgItemMessageA(page, IDC_ICON_DEFAULT_ACCOUNT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(Working().DefaultAccount));
    // A default account that is not in the list falls back to the first entry; the -1 above makes
    // the search start at the top.
    SendDlgItemMessageA(page, IDC_ICON_DEFAULT_ACCOUNT, CB_SETCURSEL, found != CB_ERR ? found : 0, 0);
}

void OnInitPage(HWND page)
{
    // Must come first, because everything below reads the working icon.
    Working().CopyFrom(*g_general.edited);
    g_general.previewCopy = nullptr;
    g_general.colours.Attach(page, IDC_ICON_COLOUR, TRUE);
    // Inserted from last to first, so that the list ends up in the order of the table.
    for (std::size_t i = sizeof kColours / sizeof kColours[0]; i > 0; --i)
        g_general.colours.InsertColor(kColours[i - 1]);
    // Selected before the preview is drawn, because ShowPreview reads the colour back from this
    // list.
    g_general.colours.SelectColor(ColourRef(Working().colour));
    ShowPreview(page);
    ShowFlags(page, kFlagBoxes, Working());
    SendDlgItemMessageA(page, IDC_ICON_NAME, EM_LIMITTEXT, kIconTextFieldLength, 0);
    SetDlgItemTextA(page, IDC_ICON_NAME, Working().Name);
    FillAccounts(page);
}

void OnAllAccounts(HWND page)
{
    const bool all = IsDlgButtonChecked(page, IDC_ICON_ALL_ACCOUNTS) == BST_CHECKED;
    // The checks are lost for good: switching the box off again enables the list with nothing
    // checked.
    if (all)
        UncheckAllAccounts();
    EnableWindow(g_general.accounts.Window(), !all);
}

void Refuse(HWND page, const char* text, int field)
{
    RefuseField(page, field, text, kProgramCaption, MB_OK);
}

void TakeAccountChoice(HWND page)
{
    CTrayIcon& working = Working();
    // Cleared even when all accounts are chosen, so no old names stay behind in that case.
    working.ClearAccountNames();
    working.AllMailSystems = IsDlgButtonChecked(page, IDC_ICON_ALL_ACCOUNTS) == BST_CHECKED ? 1 : 0;
    if (working.AllMailSystems)
        return;
    for (int line = 0; line < g_general.accounts.GetCount(); ++line)
        if (g_general.accounts.GetCheck(line) == BST_CHECKED)
        {
            char text[kIconAccountNameSize] = {};
            g_general.accounts.GetText(line, text);
            working.AddAccountName(text);
        }
}

// False when the sheet must stay open.
bool OnApply(HWND page)
{
    SetWaitCursor(TRUE);
    CTrayIcon& working = Working();
    TakeFlags(page, kFlagBoxes, working);
    const COLORREF selected = g_general.colours.GetSelectedColor();
    if (selected != CLR_INVALID)
        working.colour = IconColour(selected);
    GetDlgItemTextA(page, IDC_ICON_NAME, working.Name, sizeof working.Name);
    // Restored before the checks, so that a refusal's message box does not appear under the wait
    // cursor.
    SetWaitCursor(FALSE);
    if (working.Name[0] == '\0')
    {
        Refuse(page, "You must enter a name for the icon.", IDC_ICON_NAME);
        return false;
    }
    // Must precede the check of the default account, which looks it up among the names collected
    // here.
    TakeAccountChoice(page);
    // One character fewer than the field holds is taken.
    char defaultAccount[kIconAccountNameSize - 1] = {};
    GetDlgItemTextA(page, IDC_ICON_DEFAULT_ACCOUNT, defaultAccount, sizeof defaultAccount);
    // With all accounts chosen, any default is accepted without a lookup.
    if (!working.AllMailSystems && !working.IncludesAccount(defaultAccount))
    {
        Refuse(page, "Default account selected not valid for this icon.", IDC_ICON_DEFAULT_ACCOUNT);
        return false;
    }
    CopyText(working.DefaultAccount, defaultAccount, sizeof working.DefaultAccount);
    // The one place where the edited icon changes, reached only after both checks have passed.
    g_general.edited->CopyGeneralFrom(working);
    return true;
}

INT_PTR OnDrawItem(WPARAM id, const DRAWITEMSTRUCT& item)
{
    if (id == IDC_ICON_ACCOUNTS)
        g_general.accounts.DrawItem(item);
    else if (id == IDC_ICON_COLOUR)
        g_general.colours.DrawItem(item);
    else
        return FALSE;
    // FALSE for any other control leaves its drawing to the dialog's default handling.
    return TRUE;
}

INT_PTR CALLBACK IconGeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_DRAWITEM:
        return OnDrawItem(wParam, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_ICON_ALL_ACCOUNTS && HIWORD(wParam) == BN_CLICKED)
            OnAllAccounts(page);
        else if (LOWORD(wParam) == IDC_ICON_COLOUR && HIWORD(wParam) == CBN_SELCHANGE)
            ShowPreview(page);
        else
            return FALSE;
        return TRUE;
    case WM_NOTIFY:
        return AnswerApply(page, lParam, OnApply);
    case WM_DESTROY:
        g_general.accounts.Free();
        if (g_general.previewCopy != nullptr)
            DestroyIcon(g_general.previewCopy);
        // The state outlives the page, so the handle is cleared to keep it from being destroyed a
        // second time.
        g_general.previewCopy = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA IconGeneralPage(CTrayIcon& edited)
{
    // Only the address is kept; the values are read later, when the page is first shown.
    g_general.edited = &edited;
    return PropertyPage(IDD_ICON_GENERAL_PAGE, IDI_PAGE_GENERAL,
                        GuardedDialogProc<IconGeneralPageProc, kGeneralHelpTopic>);
}
