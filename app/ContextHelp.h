// Help as every dialog and property page gives it: F1 and the right-click on a
// control show that control's popup topic, a Help button the dialog's topic.
#ifndef QUORBINET_APP_CONTEXTHELP_H
#define QUORBINET_APP_CONTEXTHELP_H

#include <windows.h>

// The answer to WM_HELP: the popup topic of the control the request is for.
void ShowControlHelp(const HELPINFO& request);

// The answer to WM_CONTEXTMENU: the "What's This?" menu for the control that
// was clicked (the message's wParam).
void ShowControlHelpMenu(HWND control);

// A topic of the help file by its number, as a Help button opens it.
void ShowHelpTopic(HWND window, DWORD topic);

#endif
