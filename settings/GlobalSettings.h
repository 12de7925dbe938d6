// The global values kept directly in the settings key, with their defaults.
#ifndef QUORBINET_SETTINGS_GLOBALSETTINGS_H
#define QUORBINET_SETTINGS_GLOBALSETTINGS_H

#include "base/ActivityLog.h"
#include "settings/SettingsStore.h"

#include <cstdint>

// ShowEachError and LogOnlyErrors come with the log's options.
struct CGlobalSettings : CLogOptions
{
    std::uint32_t LastPropPage = 0;
    std::uint32_t UseVintrel = 1;
    std::uint32_t VintrelerSize = 0;
    std::uint32_t VintrelerBlankScreen = 0;
    std::uint32_t VintrelerOnTop = 0;
    std::uint32_t VintrelerAction = 1;
    double VintrelerSpeed = 1.0;
    std::uint32_t LockMailboxSetup = 0;
    std::uint32_t DisableExitAndSuspend = 0;
    // Bounds the connect and every read and write of a mail server connection.
    std::uint32_t SocketTimeoutSecs = 60;
    // A file of PEM certificates of authorities trusted besides the system's
    // (a company's own, say); empty for none.
    char ExtraCaFile[260] = {};
};

extern CGlobalSettings g_settings;

// The values of the settings key: read once at start-up; written whenever an
// options page or the log window applies a change. The subkeys below it
// belong to their owners, which load and save them themselves.
void LoadGlobalSettings(const CSettingsKey& settingsKey);
void SaveGlobalSettings(CSettingsKey& settingsKey);

#endif
