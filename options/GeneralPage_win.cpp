/*
 * Shows and applies the General page: the Startup shortcut, the player switch and the logging
 * level. GeneralPage stores the program's callbacks in g_general, and OnInitPage then records
 * there what it found on opening, which apply and cancel later compare with or go back to. The
 * shortcut and the logging level change only on apply, while the player switch is written to
 * g_settings as soon as it is clicked and put back on cancel. Applying ends with saveSettings,
 * after the fields are updated.
 */
#include "options/GeneralPage.h"

#include "base/ActivityLog.h"
#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "notify/PlayerOptions.h"
#include "options/StartupShortcut.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"

#include <string>

namespace
{

constexpr DWORD kGeneralHelpTopic = 91;

// A name's position here is the value stored in LogOnlyErrors: choosing "Troubleshooting" stores
// 2. The order must match the Log constants, and the combo box must not sort its lines.
const char* const kLogLevels[] = {"Normal", "Errors Only", "Troubleshooting"};

// The page is modal and opens once per sheet.
struct CGeneralPageState
{
    const COptionsProgram* program = nullptr;
    // The shortcut, or a copy of the program, was in the Startup folder when
    // the page opened.
    BOOL shortcutPresent = FALSE;
    // UseVintrel as it was when the page opened, for PSN_RESET to restore.
    std::uint32_t openingUseVintrel = 0;
};

CGeneralPageState g_general;

std::string ProgramPath()
{
    char program[MAX_PATH] = {};
    // A null module means the running program's own file.
    GetModuleFileNameA(nullptr, program, sizeof program);
    return program;
}

std::string ShortcutPath()
{
    char folder[MAX_PATH];
    GetStartupFolder(folder);
    // The mailbox label is part of the name, so each profile looks for, creates and deletes its
    // own shortcut.
    return StartupShortcutPath(folder, ProgramPath().c_str(), g_general.program->mailboxLabel);
}

// A copy of the program file put into the Startup folder by hand: the page
// neither adds a shortcut beside it nor removes it.
void LookForCopyInStartup(HWND page)
{
    char folder[MAX_PATH];
    GetStartupFolder(folder);
    if (!FileExists(StartupCopyPath(folder, ProgramPath().c_str()).c_str()))
        return;
    // Marking the copy as present and disabling the box leaves it checked for good, so
    // ApplyStartupShortcut finds nothing to change.
    g_general.shortcutPresent = TRUE;
    MessageBoxA(page,
                "Found a copy of Quorbinet.exe in startup folder that was not put there by this program.",
                kProgramCaption, MB_OK | MB_ICONINFORMATION);
    EnableWindow(GetDlgItem(page, IDC_GENERAL_RUN_ON_STARTUP), FALSE);
}

void OnInitPage(HWND page)
{
    SetWaitCursor(TRUE);
    g_general.shortcutPresent = FileExists(ShortcutPath().c_str());
    // The copy is looked for only when this profile's own shortcut is missing.
    if (!g_general.shortcutPresent)
        LookForCopyInStartup(page);
    CheckDlgButton(page, IDC_GENERAL_RUN_ON_STARTUP, g_general.shortcutPresent ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_GENERAL_USE_PLAYER, g_settings.UseVintrel ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(page, IDC_GENERAL_PLAYER_OPTIONS), g_settings.UseVintrel != 0);
    g_general.openingUseVintrel = g_settings.UseVintrel;
    for (const char* level : kLogLevels)
        SendDlgItemMessageA(page, IDC_GENERAL_LOGGING, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(level));
    SendDlgItemMessageA(page, IDC_GENERAL_LOGGING, CB_SETCURSEL, g_settings.LogOnlyErrors, 0);
    SetWaitCursor(FALSE);
}

void OnUsePlayer(HWND page)
{
    const bool use = IsDlgButtonChecked(page, IDC_GENERAL_USE_PLAYER) == BST_CHECKED;
    EnableWindow(GetDlgItem(page, IDC_GENERAL_PLAYER_OPTIONS), use);
    // Takes effect at once, before OK.
    g_settings.UseVintrel = use ? 1 : 0;
}

void ApplyStartupShortcut(HWND page)
{
    const bool wanted = IsDlgButtonChecked(page, IDC_GENERAL_RUN_ON_STARTUP) == BST_CHECKED;
    const std::string shortcut = ShortcutPath();
    const char* label = g_general.program->mailboxLabel;
    // The folder is touched only when the box differs from what the page found on opening; the two
    // matching cases do nothing.
    if (wanted && !g_general.shortcutPresent)
    {
        if (label[0] == '\0')
            CreateShellLink(ProgramPath().c_str(), shortcut.c_str(), kProgramCaption, nullptr);
        else
        {
            // A label of Work gives the argument mailbox=Work and a description ending in -Work.
            const std::string description = std::string(kProgramCaption) + "-" + label;
            const std::string arguments = std::string("mailbox=") + label;
            CreateShellLink(ProgramPath().c_str(), shortcut.c_str(), description.c_str(), arguments.c_str());
        }
    }
    else if (!wanted && g_general.shortcutPresent)
        DeleteFileA(shortcut.c_str());
}

void OnApply(HWND page)
{
    SetWaitCursor(TRUE);
    ApplyStartupShortcut(page);
    g_settings.UseVintrel = IsDlgButtonChecked(page, IDC_GENERAL_USE_PLAYER) == BST_CHECKED ? 1 : 0;
    const LRESULT level = SendDlgItemMessageA(page, IDC_GENERAL_LOGGING, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR when nothing is selected; a result outside the range leaves the
    // stored level as it was.
    if (level >= LogNormal && level <= LogTroubleshooting)
        g_settings.LogOnlyErrors = static_cast<std::uint32_t>(level);
    g_general.program->saveSettings();
    SetWaitCursor(FALSE);
}

INT_PTR OnNotify(HWND page, const NMHDR& notification)
{
    switch (notification.code)
    {
    case PSN_SETACTIVE:
        g_settings.LastPropPage = kGeneralPageIndex;
        // A dialog procedure's return value only says that the message was handled; the sheet
        // reads its answer from DWLP_MSGRESULT, where 0 accepts the activation.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
        return TRUE;
    case PSN_APPLY:
        OnApply(page);
        SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    case PSN_RESET:
        // Every page that was opened hears of the cancel, whichever page
        // the sheet showed then.
        g_settings.UseVintrel = g_general.openingUseVintrel;
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_GENERAL_USE_PLAYER)
            OnUsePlayer(page);
        else if (LOWORD(wParam) == IDC_GENERAL_PLAYER_OPTIONS)
            ShowPlayerOptions(page);
        else
            return FALSE;
        return TRUE;
    case WM_NOTIFY:
        return OnNotify(page, *reinterpret_cast<const NMHDR*>(lParam));
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA GeneralPage(const COptionsProgram& program)
{
    // Must be set before the page opens, because OnInitPage already needs the label to build the
    // shortcut's path.
    g_general.program = &program;
    return PropertyPage(IDD_GENERAL_PAGE, IDI_PAGE_GENERAL,
                        GuardedDialogProc<GeneralPageProc, kGeneralHelpTopic>);
}
