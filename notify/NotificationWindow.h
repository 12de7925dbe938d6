// The notification window: one message's author, subject and time and a
// rule's text about it, modeless, as many open as the user has not closed.
// The windows of one pass cascade from the top left quarter of the screen.
#ifndef QUORBINET_NOTIFY_NOTIFICATIONWINDOW_H
#define QUORBINET_NOTIFY_NOTIFICATIONWINDOW_H

#include <windows.h>

class CMessageInfo;

// Opens a window owned by owner, top-most at the next cascade position,
// with templ expanded as its text; FALSE when it could not be created.
BOOL ShowNotificationWindow(HWND owner, const CMessageInfo& message, const char* templ);

// The next window opens at a quarter of the screen's width and height.
void RestartNotificationCascade();

// The window created or activated last, while it is open; the message loop
// gives it the dialog keys. Null when there is none.
HWND ActiveNotificationWindow();

#endif
