#ifndef QUORBINET_NOTIFY_MEDIAPLAYBACK_H
#define QUORBINET_NOTIFY_MEDIAPLAYBACK_H

#include <windows.h>

int PlayMediaFile(HWND owner, const char* file, const char* params, const char* dir);

#endif
