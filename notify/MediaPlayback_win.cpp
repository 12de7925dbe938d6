/*
 * Plays a media file in the way its name calls for: a sound through PlaySound, a movie through the
 * shell or the separate player, the rest through the shell. For movies the settings decide first,
 * then whether a player window is already open: an open player is sent messages, otherwise a new
 * one is started with a command line.
 */
#include "notify/MediaPlayback.h"

#include "notify/MediaFile.h"
#include "settings/GlobalSettings.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <string>

namespace
{

constexpr char kPlayerWindowTitle[] = "Vintreler";
constexpr char kPlayerProgram[] = "Vintrel.exe";
constexpr int kPlayerWindowTries = 3;
constexpr DWORD kPlayerWindowPauseMs = 100;

// ShellExecute reports failure with a value of 32 or less.
bool Started(HINSTANCE result)
{
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// A player that has just been started may need a moment for its window.
HWND FindPlayerWindow()
{
    // Without a player window this blocks the caller for about 300 ms, as it also sleeps after the
    // last try.
    for (int tries = 0; tries < kPlayerWindowTries; ++tries)
    {
        if (HWND player = FindWindowA(nullptr, kPlayerWindowTitle))
            return player;
        Sleep(kPlayerWindowPauseMs);
    }
    return nullptr;
}

// The running player takes the settings and plays its own file again.
void RestartPlayer(HWND player)
{
    const CGlobalSettings& settings = g_settings;
    // The position decides the message: the first value goes with WM_USER + 1, the last with
    // WM_USER + 7. A speed of 1.5 is sent as 1500, since a WPARAM holds no fraction. Reordering
    // the list would send values under the wrong messages.
    const WPARAM values[] = {0,
                             settings.VintrelerSize,
                             static_cast<WPARAM>(settings.VintrelerSpeed * 1000),
                             settings.VintrelerAction,
                             settings.VintrelerBlankScreen,
                             settings.VintrelerOnTop,
                             0};
    UINT message = WM_USER + 1;
    for (WPARAM value : values)
        SendMessageA(player, message++, value, 0);
}

// The player beside the running executable.
std::string PlayerPath()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that does not fit returns the full buffer size. The folder is then left empty and the
    // program's bare name is used.
    std::string folder(path, length < sizeof path ? length : 0);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + kPlayerProgram;
}

HINSTANCE StartPlayer(const char* file)
{
    const std::string parameters = MoviePlayerParameters(g_settings, file);
    return ShellExecuteA(nullptr, nullptr, PlayerPath().c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void PlayMovie(HWND owner, const char* file)
{
    HINSTANCE result = nullptr;
    if (g_settings.UseVintrel == 0)
        result = ShellExecuteA(owner, "play", file, nullptr, nullptr, SW_SHOWNORMAL);
    else if (HWND player = FindPlayerWindow())
    {
        RestartPlayer(player);
        return;
    }
    else
        result = StartPlayer(file);
    if (!Started(result))
        MessageBoxA(owner, "Error running media file.", "Quorbinet Error", MB_OK | MB_ICONSTOP);
}

} // namespace

int PlayMediaFile(HWND owner, const char* file, const char* params, const char* dir)
{
    if (file == nullptr)
        return 0;
    // Stored texts may be empty instead of null; both mean that nothing was given, and the shell
    // gets null for either.
    if (params != nullptr && params[0] == '\0')
        params = nullptr;
    if (dir != nullptr && dir[0] == '\0')
        dir = nullptr;
    switch (MediaKindOf(file))
    {
    case MediaKind::Sound:
        return PlaySoundA(file, nullptr, SND_FILENAME);
    case MediaKind::Movie:
        PlayMovie(owner, file);
        return 1;
    case MediaKind::Document:
        ShellExecuteA(owner, nullptr, file, params, dir, SW_SHOWNORMAL);
        return 1;
    }
    return 1;
}
