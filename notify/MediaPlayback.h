// Playing a notification's media file: a sound, a movie, or any document or
// program the shell opens.
#ifndef QUORBINET_NOTIFY_MEDIAPLAYBACK_H
#define QUORBINET_NOTIFY_MEDIAPLAYBACK_H

#include <windows.h>

// A sound plays to its end before this returns, and its result is the sound
// call's; a movie goes to the continuous movie player when UseVintrel is set,
// else to the shell's "play" verb, and only a movie that cannot be started
// is reported to the user; anything else is opened by the shell with params
// (null or empty: none) in dir. 0 for a null file, else 1.
int PlayMediaFile(HWND owner, const char* file, const char* params, const char* dir);

#endif
