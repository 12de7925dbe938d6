/*
 * Plays nothing and returns 0, whatever file it is given.
 */
#include "notify/MediaPlayback.h"

int PlayMediaFile(HWND, const char*, const char*, const char*)
{
    return 0;
}
