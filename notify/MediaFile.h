// How a notification's media file is played, decided by its name, and the
// command line of the continuous movie player.
#ifndef QUORBINET_NOTIFY_MEDIAFILE_H
#define QUORBINET_NOTIFY_MEDIAFILE_H

#include "settings/GlobalSettings.h"

#include <string>

enum class MediaKind
{
    // ".wav": played by the program itself.
    Sound,
    // ".avi" or ".mov": the movie player's or the shell's "play" verb.
    Movie,
    // Anything else, programs included: opened by the shell.
    Document,
};

// By the last four characters, letter case ignored; a shorter name is a
// document.
MediaKind MediaKindOf(const char* file);

// The movie player's parameters for file, from the player's settings:
// "/size=0 /speed=1.00 /action=E /file=C:\x\y.avi". The file goes last and
// unquoted, as the player reads the rest of the line as its name.
std::string MoviePlayerParameters(const CGlobalSettings& settings, const char* file);

#endif
