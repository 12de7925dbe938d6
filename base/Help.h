// Help from the program's help file "Quorbinet.HLP": F1 and the right-click on a control show
// that control's popup topic, a Help button its dialog's topic, "&Help
// Topics..." the contents.
#ifndef QUORBINET_BASE_HELP_H
#define QUORBINET_BASE_HELP_H

#include <windows.h>

// The answer to WM_HELP: the popup topic of the control the request is for.
void ShowControlHelp(const HELPINFO& request);

// The answer to WM_CONTEXTMENU: the "What's This?" menu for the control that
// was clicked (the message's wParam).
void ShowControlHelpMenu(HWND control);

// A topic of the help file by its number, as a Help button opens it.
void ShowHelpTopic(HWND window, DWORD topic);

// The help file's contents; nonzero when the viewer opened.
BOOL ShowHelpContents(HWND window);

// Closes the viewer, if it shows the help file.
void CloseHelp(HWND window);

// Every call above goes to this viewer: WinHelp, unless a test hands its own
// (without its file, WinHelp waits on a prompt). Returns the one it replaces.
using HelpViewer = BOOL(WINAPI*)(HWND window, LPCSTR file, UINT command, ULONG_PTR data);
HelpViewer SetHelpViewer(HelpViewer viewer);

#endif
