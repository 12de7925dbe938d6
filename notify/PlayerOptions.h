// "Continuous Movie Player Options": the window size, speed and behaviour
// with which movies are handed to the movie player.
#ifndef QUORBINET_NOTIFY_PLAYEROPTIONS_H
#define QUORBINET_NOTIFY_PLAYEROPTIONS_H

#include <windows.h>

// Modal, owned by owner; edits the player's global settings in memory,
// which are saved with the other global settings. Nonzero when OK closed
// it.
BOOL ShowPlayerOptions(HWND owner);

#endif
