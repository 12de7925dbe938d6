// The tray menu that a right-click on an icon opens: menu 103's tray popup,
// adapted to the icon and to what can run at that moment.
#ifndef QUORBINET_APP_TRAYMENU_H
#define QUORBINET_APP_TRAYMENU_H

#include "app/PopupMenu.h"

#include <windows.h>

#include <cstdint>

class CTrayIcon;

// The menu's state for icon (null when no icon has the current id): the
// accounts of its "&Check Now" submenu, whether there is new mail, and the
// flags of the dispatch and the settings.
CTrayMenuState TrayMenuStateFor(const CTrayIcon* icon);

// Shows the tray menu of the icon with that id at the cursor, with the icon's
// plain double-click command in bold ("&Run Mail Program" when no icon has
// the id); the chosen command reaches owner as WM_COMMAND.
void ShowTrayMenu(HWND owner, std::uint32_t iconId);

#endif
