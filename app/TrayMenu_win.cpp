#include "app/TrayMenu.h"

#include "accounts/AccountList.h"
#include "app/MainWindow.h"
#include "check/MessageList.h"
#include "envelope/Envelope.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "tray/IconList.h"

namespace
{

// An all-accounts icon offers every account; any other its account names as
// they stand, including names whose account no longer exists.
std::vector<std::string> CheckNowAccounts(const CTrayIcon& icon)
{
    std::vector<std::string> names;
    if (icon.AllMailSystems)
    {
        for (std::uint32_t i = 0; i < g_accounts.GetCount(); ++i)
            names.emplace_back(AccountAt(g_accounts, i)->Name);
    }
    else
    {
        for (std::uint32_t i = 0; const char* name = icon.AccountNameAt(i); ++i)
            names.emplace_back(name);
    }
    return names;
}

} // namespace

CTrayMenuState TrayMenuStateFor(const CTrayIcon* icon)
{
    CTrayMenuState state;
    if (icon != nullptr)
        state.checkAccounts = CheckNowAccounts(*icon);
    std::int32_t newCount = 0;
    std::int32_t unreadCount = 0;
    CountNewAndUnread(g_messages, newCount, unreadCount);
    state.newMail = newCount > 0;
    state.envelopeShown = IsEnvelopeOpen();
    state.disableExitAndSuspend = g_settings.DisableExitAndSuspend != 0;
    state.dialogOpen = g_dispatch.optionsOpen || g_dispatch.accountsOpen;
    state.suspended = g_dispatch.suspended != FALSE;
    return state;
}

// The menu's texts are copied into its state; when memory runs out for them
// the menu does not open.
void ShowTrayMenu(HWND owner, std::uint32_t iconId)
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    const CTrayIcon* icon = FindById(iconId);
    const UINT defaultCommand = icon != nullptr ? icon->GetMouseCommand(false, false) : IDM_RUN_MAIL_PROGRAM;
    const CTrayMenuState state = TrayMenuStateFor(icon);
    ShowPopupMenu(owner, POPUP_CONTEXT_MENU, defaultCommand, cursor.x, cursor.y,
                  TPM_RIGHTALIGN | TPM_RIGHTBUTTON, &state);
}
