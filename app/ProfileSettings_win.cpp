/*
 * Loads and saves the profile's settings by opening its registry key and passing it to the code
 * that owns each part. The key is opened afresh for each operation and closed when its pointer
 * goes out of scope. Icons are handled apart, through a path of their own.
 */
#include "app/ProfileSettings.h"

#include "app/Application.h"
#include "base/ActivityLog.h"
#include "notify/NotificationSet.h"
#include "schedule/Schedule.h"
#include "settings/GlobalSettings.h"
#include "settings/RegistryStore.h"
#include "tray/IconList.h"

#include <string>

namespace
{

std::string IconsPath()
{
    return std::string(g_start.settingsKey) + "\\Icons";
}

} // namespace

std::unique_ptr<CSettingsKey> OpenProfileSettings()
{
    return OpenRegistryKey(HKEY_CURRENT_USER, g_start.settingsKey, true);
}

void LoadProfileSettings()
{
    if (auto settingsKey = OpenProfileSettings())
    {
        LoadGlobalSettings(*settingsKey);
        g_schedule.Load(*settingsKey, g_activityLog);
        LoadNotifications(g_notifications, *settingsKey, "Notifications", g_activityLog);
    }
    // Outside the block above because it needs no open key: the icons are loaded even when the
    // profile's key could not be opened.
    LoadIcons(HKEY_CURRENT_USER, IconsPath().c_str());
}

void SaveNotificationSettings()
{
    if (auto settingsKey = OpenProfileSettings())
        SaveNotifications(g_notifications, *settingsKey, "Notifications", g_activityLog);
}

// The schedule is loaded with these settings but not written here.
void SaveProfileSettings()
{
    if (auto settingsKey = OpenProfileSettings())
    {
        SaveGlobalSettings(*settingsKey);
        SaveNotifications(g_notifications, *settingsKey, "Notifications", g_activityLog);
    }
    SaveIcons(HKEY_CURRENT_USER, IconsPath().c_str());
}
