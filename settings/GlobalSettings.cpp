#include "settings/GlobalSettings.h"

#include <cstdio>
#include <cstdlib>

CGlobalSettings g_settings;
// After g_settings, whose log options it follows from the start.
CActivityLog g_activityLog(g_settings);

namespace
{

// Layouts older than this one keep no movie player values, and a profile
// still on one of them does not use the movie player.
constexpr std::uint32_t kFirstMoviePlayerSchema = 170;
// Assumed when no Schema is stored: the oldest layout.
constexpr std::uint32_t kOldestSchema = 155;
constexpr std::uint32_t kCurrentSchema = 200;
constexpr unsigned kSpeedTextSize = 256;
// A time-out of 0 would fail every read at once, and one of hours freezes the
// program as surely as none: a stored value outside this range keeps the default.
constexpr std::uint32_t kLongestSocketTimeoutSecs = 3600;

void ReadMoviePlayerSettings(const CSettingsKey& key)
{
    ReadDword(key, "VintrelerSize", g_settings.VintrelerSize);
    ReadDword(key, "VintrelerBlankScreen", g_settings.VintrelerBlankScreen);
    ReadDword(key, "VintrelerOnTop", g_settings.VintrelerOnTop);
    ReadDword(key, "VintrelerAction", g_settings.VintrelerAction);
    char speed[kSpeedTextSize];
    if (ReadString(key, "VintrelerSpeed", speed, sizeof speed))
        g_settings.VintrelerSpeed = std::atof(speed);
}

void ReadSocketTimeout(const CSettingsKey& key)
{
    std::uint32_t seconds = 0;
    if (ReadDword(key, "SocketTimeoutSecs", seconds) && seconds >= 1 && seconds <= kLongestSocketTimeoutSecs)
        g_settings.SocketTimeoutSecs = seconds;
}

} // namespace

void LoadGlobalSettings(const CSettingsKey& key)
{
    std::uint32_t schema = kOldestSchema;
    ReadDword(key, "Schema", schema);
    ReadDword(key, "LastPropPage", g_settings.LastPropPage);
    ReadDword(key, "ShowEachError", g_settings.ShowEachError);
    ReadDword(key, "LogOnlyErrors", g_settings.LogOnlyErrors);
    ReadDword(key, "UseVintrel", g_settings.UseVintrel);
    ReadSocketTimeout(key);
    ReadString(key, "ExtraCaFile", g_settings.ExtraCaFile, sizeof g_settings.ExtraCaFile);
    if (schema < kFirstMoviePlayerSchema)
        g_settings.UseVintrel = 0;
    else
        ReadMoviePlayerSettings(key);
    ReadDword(key, "LockMailboxSetup", g_settings.LockMailboxSetup);
    ReadDword(key, "DisableExitAndSuspend", g_settings.DisableExitAndSuspend);
}

// LockMailboxSetup and DisableExitAndSuspend belong to the administrator and
// are never written.
void SaveGlobalSettings(CSettingsKey& key)
{
    char speed[kSpeedTextSize];
    std::snprintf(speed, sizeof speed, "%.2f", g_settings.VintrelerSpeed);
    WriteDword(key, "Schema", kCurrentSchema);
    WriteDword(key, "VintrelerSize", g_settings.VintrelerSize);
    WriteDword(key, "VintrelerBlankScreen", g_settings.VintrelerBlankScreen);
    WriteDword(key, "VintrelerOnTop", g_settings.VintrelerOnTop);
    WriteDword(key, "VintrelerAction", g_settings.VintrelerAction);
    WriteString(key, "VintrelerSpeed", speed);
    WriteDword(key, "LastPropPage", g_settings.LastPropPage);
    WriteDword(key, "ShowEachError", g_settings.ShowEachError);
    WriteDword(key, "LogOnlyErrors", g_settings.LogOnlyErrors);
    WriteDword(key, "UseVintrel", g_settings.UseVintrel);
    WriteDword(key, "SocketTimeoutSecs", g_settings.SocketTimeoutSecs);
    WriteString(key, "ExtraCaFile", g_settings.ExtraCaFile);
}
