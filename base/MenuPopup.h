// The popups of the program's menu resource 103, shown where the user
// clicked.
#ifndef QUORBINET_BASE_MENUPOPUP_H
#define QUORBINET_BASE_MENUPOPUP_H

#include <windows.h>

#include <functional>

// Shows popup number popup of menu 103 at (x, y) until the user chooses or
// leaves it; the chosen command reaches owner as WM_COMMAND. prepare, when
// given, returns the popup to show from the loaded menu, adapted as it
// likes (null shows nothing); without it the popup shows as loaded.
void TrackMenuPopup(HWND owner, int popup, int x, int y, UINT flags,
                    const std::function<HMENU(HMENU menu)>& prepare = nullptr);

#endif
