#include "base/MenuPopup.h"

#include "base/Program.h"
#include "resources/resource.h"

void TrackMenuPopup(HWND owner, int popup, int x, int y, UINT flags,
                    const std::function<HMENU(HMENU menu)>& prepare)
{
    HMENU menu = LoadMenuA(g_instance, MAKEINTRESOURCEA(IDM_POPUPS));
    if (menu == nullptr)
        return;
    if (HMENU items = prepare ? prepare(menu) : GetSubMenu(menu, popup))
    {
        // In the foreground the menu closes when the user clicks elsewhere;
        // WM_NULL afterwards lets it close properly when it was left that way.
        SetForegroundWindow(owner);
        TrackPopupMenuEx(items, flags, x, y, owner, nullptr);
        PostMessageA(owner, WM_NULL, 0, 0);
    }
    DestroyMenu(menu);
}
