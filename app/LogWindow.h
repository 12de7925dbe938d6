// The activity log window (dialog 115): the log's lines, newest at the top,
// beside the taskbar.
#ifndef QUORBINET_APP_LOGWINDOW_H
#define QUORBINET_APP_LOGWINDOW_H

#include <windows.h>

// Opens the log window, or brings the open one forward.
void ShowLogWindow(HWND parent);

// The log window while it is open, else null.
HWND ActivityLogWindow();

// Lets g_activityLog update and open its window; called once, before the first
// error line can be written.
void AttachLogWindow();

// Where a window of that size opens beside the taskbar (centred on the screen
// when the taskbar is on no side of it).
POINT LogWindowPosition(const RECT& screen, const RECT& taskbar, SIZE window);

#endif
