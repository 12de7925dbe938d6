/*
 * Fills a combo box with the current user's mail profiles.
 */
#include "accounts/MapiProfiles.h"

#include "settings/RegistryStore.h"

void ListMapiProfiles(HWND combo)
{
    CRegistryKeyView currentUser(HKEY_CURRENT_USER);
    // The top bit of GetVersion is clear on the Windows NT family.
    const bool windowsNt = (GetVersion() & 0x80000000) == 0;
    std::vector<std::string> names;
    if (!ReadMapiProfileNames(currentUser, windowsNt, names))
        return;
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& name : names)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}
