/*
 * Takes the mail profiles' names from the subkeys of the key that the Windows family uses.
 */
#include "accounts/MapiProfiles.h"

#include "settings/SettingsStore.h"

#include <memory>

bool ReadMapiProfileNames(CSettingsKey& currentUser, bool windowsNt, std::vector<std::string>& names)
{
    const std::unique_ptr<CSettingsKey> profiles =
        currentUser.OpenSubkey(windowsNt ? kNtMapiProfilesKey : k95MapiProfilesKey, false);
    if (profiles == nullptr)
        return false;
    names = profiles->SubkeyNames();
    for (std::string& name : names)
        if (name.size() > kMapiProfileNameLength)
            name.resize(kMapiProfileNameLength);
    return true;
}
