/*
 * Readies a popup of the menu resource just before it is shown. ShowPopupMenu passes
 * PreparePopupMenu as a callback to TrackMenuPopup, and that sets the default item. For the tray
 * menu it also grays, checks and extends items according to a snapshot of the program's state.
 */
#include "app/PopupMenu.h"

#include "base/MenuPopup.h"
#include "resources/resource.h"

namespace
{

// "&All Accounts", a separator, then one item per account, 50000 + n for the
// n-th; attached under "&Check Now", which then opens it instead of checking.
void AddCheckNowSubmenu(HMENU popup, const std::vector<std::string>& accounts)
{
    HMENU submenu = CreatePopupMenu();
    AppendMenuA(submenu, MF_STRING, IDM_CHECK_NOW, "&All Accounts");
    AppendMenuA(submenu, MF_SEPARATOR, 0, nullptr);
    // With three accounts the commands are 50000, 50001 and 50002; the main window subtracts the
    // base again to get the position, so the order here must match the one it looks accounts up
    // by.
    for (std::size_t n = 0; n < accounts.size(); ++n)
        AppendMenuA(submenu, MF_STRING, kCheckAccountCommandBase + n, accounts[n].c_str());

    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    // Only the submenu is replaced; the item keeps its text and state.
    item.fMask = MIIM_SUBMENU;
    item.hSubMenu = submenu;
    SetMenuItemInfoA(popup, IDM_CHECK_NOW, FALSE, &item);
}

void Enable(HMENU popup, UINT command, bool enabled)
{
    EnableMenuItem(popup, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void AdaptTrayMenu(HMENU popup, const CTrayMenuState& state)
{
    if (state.checkAccounts.size() > 1)
        AddCheckNowSubmenu(popup, state.checkAccounts);

    const bool canAnnounce = state.newMail && !state.envelopeShown;
    Enable(popup, IDM_ENVELOPE_INFORMATION, canAnnounce);
    Enable(popup, IDM_NOTIFY_AGAIN, canAnnounce);
    // Exit and Suspend are only ever grayed here; otherwise they keep the state they have in the
    // resource.
    if (state.disableExitAndSuspend)
    {
        Enable(popup, IDM_EXIT, false);
        Enable(popup, IDM_SUSPEND, false);
    }
    Enable(popup, IDM_VIEW_LOG, true);
    Enable(popup, IDM_COMPOSE_MESSAGE, true);
    Enable(popup, IDM_OPTIONS, !state.dialogOpen);
    Enable(popup, IDM_ACCOUNTS, !state.dialogOpen);
    // Must come last, as it overrides what was enabled above: with new mail and no envelope shown,
    // IDM_NOTIFY_AGAIN is first enabled and then grayed here. IDM_SUSPEND itself is left alone
    // apart from its check mark, since the same command ends the suspension.
    if (state.suspended)
    {
        CheckMenuItem(popup, IDM_SUSPEND, MF_BYCOMMAND | MF_CHECKED);
        for (UINT command :
             {IDM_CHECK_NOW, IDM_COMPOSE_MESSAGE, IDM_NOTIFY_AGAIN, IDM_ENVELOPE_INFORMATION, IDM_ABOUT})
            Enable(popup, command, false);
    }
}

} // namespace

// Returns null, with nothing changed, when the menu has no popup at that position.
HMENU PreparePopupMenu(HMENU menu, int popup, UINT defaultCommand, const CTrayMenuState* trayState)
{
    HMENU items = GetSubMenu(menu, popup);
    if (items == nullptr)
        return nullptr;
    if (defaultCommand != 0)
        SetMenuDefaultItem(items, defaultCommand, FALSE);
    if (trayState != nullptr)
        AdaptTrayMenu(items, *trayState);
    return items;
}

void ShowPopupMenu(HWND owner, int popup, UINT defaultCommand, int x, int y, UINT flags,
                   const CTrayMenuState* trayState)
{
    // The lambda captures this call's parameters by reference, so it is valid only until
    // ShowPopupMenu returns.
    TrackMenuPopup(owner, popup, x, y, flags,
                   [&](HMENU menu) { return PreparePopupMenu(menu, popup, defaultCommand, trayState); });
}
