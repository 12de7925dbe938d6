// The popup menus of menu 103, and the tray menu's adaptation to the moment
// it opens.
#ifndef QUORBINET_APP_POPUPMENU_H
#define QUORBINET_APP_POPUPMENU_H

#include <windows.h>

#include <string>
#include <vector>

// The commands of the "&Check Now" submenu, made when the menu opens: this
// plus the account's position in it.
constexpr UINT kCheckAccountCommandBase = 50000;

// What the tray menu shows at the moment it opens.
struct CTrayMenuState
{
    // The accounts the icon's "&Check Now" submenu offers, in its order; with
    // fewer than two there is no submenu.
    std::vector<std::string> checkAccounts;
    bool newMail = false;
    bool envelopeShown = false;
    bool disableExitAndSuspend = false;
    bool dialogOpen = false; // the options sheet, the About box or the Accounts dialog
    bool suspended = false;
};

// Takes popup number popup of the loaded menu 103, makes defaultCommand (when
// not 0) its default item and, for the tray menu (trayState not null), adapts
// it. A submenu created here is destroyed with the menu.
HMENU PreparePopupMenu(HMENU menu, int popup, UINT defaultCommand, const CTrayMenuState* trayState);

// Shows popup number popup of menu 103 at (x, y); the chosen command reaches
// owner as WM_COMMAND. trayState: as for PreparePopupMenu.
void ShowPopupMenu(HWND owner, int popup, UINT defaultCommand, int x, int y, UINT flags,
                   const CTrayMenuState* trayState);

#endif
