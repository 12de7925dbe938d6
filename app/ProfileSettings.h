// The settings of the running profile, below its settings key in the
// registry of the current user: the global values and the subtrees that the
// options pages apply together.
#ifndef QUORBINET_APP_PROFILESETTINGS_H
#define QUORBINET_APP_PROFILESETTINGS_H

#include "settings/SettingsStore.h"

#include <memory>

// The profile's settings key, created with its whole path when missing; null
// when it cannot be opened.
std::unique_ptr<CSettingsKey> OpenProfileSettings();

// At start-up, after the accounts: the global values, the schedule, the
// notification set and the icons, each loaded by its owner.
void LoadProfileSettings();
// Whenever an options page or the log window applies a change: the global
// values, the notification set and the icons.
void SaveProfileSettings();
// When the envelope window closes: the notification set, which holds its
// settings.
void SaveNotificationSettings();

#endif
