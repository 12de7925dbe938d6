#include "settings/GlobalSettings.h"

#include "app/Application.h"
#include "schedule/Schedule.h"
#include "settings/Registry.h"
#include "tray/IconList.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

void ReadMoviePlayerSettings(HKEY key)
{
    ReadDword(key, "VintrelerSize", g_settings.VintrelerSize);
    ReadDword(key, "VintrelerBlankScreen", g_settings.VintrelerBlankScreen);
    ReadDword(key, "VintrelerOnTop", g_settings.VintrelerOnTop);
    ReadDword(key, "VintrelerAction", g_settings.VintrelerAction);
    char speed[kSpeedTextSize];
    if (ReadString(key, "VintrelerSpeed", speed, sizeof speed))
        g_settings.VintrelerSpeed = std::atof(speed);
}

void ReadSocketTimeout(HKEY key)
{
    std::uint32_t seconds = 0;
    if (ReadDword(key, "SocketTimeoutSecs", seconds) && seconds >= 1 && seconds <= kLongestSocketTimeoutSecs)
        g_settings.SocketTimeoutSecs = seconds;
}

std::string IconsPath()
{
    return std::string(g_start.settingsKey) + "\\Icons";
}

} // namespace

void LoadGlobalSettings()
{
    HKEY key = OpenKey(HKEY_CURRENT_USER, g_start.settingsKey, TRUE);
    if (key == nullptr)
        return;
    std::uint32_t schema = kOldestSchema;
    ReadDword(key, "Schema", schema);
    ReadDword(key, "LastPropPage", g_settings.LastPropPage);
    ReadDword(key, "ShowEachError", g_settings.ShowEachError);
    ReadDword(key, "LogOnlyErrors", g_settings.LogOnlyErrors);
    ReadDword(key, "UseVintrel", g_settings.UseVintrel);
    ReadSocketTimeout(key);
    if (schema < kFirstMoviePlayerSchema)
        g_settings.UseVintrel = 0;
    else
        ReadMoviePlayerSettings(key);
    ReadDword(key, "LockMailboxSetup", g_settings.LockMailboxSetup);
    ReadDword(key, "DisableExitAndSuspend", g_settings.DisableExitAndSuspend);
    RegCloseKey(key);
    LoadSchedule();
    LoadIcons(HKEY_CURRENT_USER, IconsPath().c_str());
}

// LockMailboxSetup and DisableExitAndSuspend belong to the administrator and
// are never written.
void SaveGlobalSettings()
{
    HKEY key = OpenKey(HKEY_CURRENT_USER, g_start.settingsKey, TRUE);
    if (key == nullptr)
        return;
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
    RegCloseKey(key);
    SaveIcons(HKEY_CURRENT_USER, IconsPath().c_str());
}
