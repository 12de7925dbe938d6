// Help from the program's help file: F1 and the right-click on a control show
// that control's popup text, a Help button its dialog's topic, "&Help
// Topics..." the contents. The help file is "Quorbinet.chm" beside the
// program, shown by HTML Help; only where that file is missing and a
// "Quorbinet.HLP" sits there instead does WinHelp show that one.
#ifndef QUORBINET_BASE_HELP_H
#define QUORBINET_BASE_HELP_H

#include <windows.h>

// The answer to WM_HELP: the popup text of the control the request is for.
void ShowControlHelp(const HELPINFO& request);

// The answer to WM_CONTEXTMENU: the "What's This?" menu for the control that
// was clicked (the message's wParam).
void ShowControlHelpMenu(HWND control);

// A topic of the help file by its number, as a Help button opens it; a number
// the help file does not know opens the contents.
void ShowHelpTopic(HWND window, DWORD topic);

// The help file's contents; nonzero when the viewer opened. When it did not,
// the user has been told so in a message box.
BOOL ShowHelpContents(HWND window);

// Closes the help window, if help was shown since the viewer was set.
void CloseHelp(HWND window);

// Every call above goes to this viewer, given the help file (with the popups'
// file inside it for a control), the command and its data as HtmlHelp (or,
// for a .HLP file, WinHelp) takes them. By default HtmlHelpA, loaded from
// hhctrl.ocx at the first request, or WinHelp; a test hands its own, so that
// no help window opens. A null viewer stands for a computer without HTML
// Help: the first request says so in a message box, later ones fail quietly.
// Returns the viewer it replaces.
using HelpViewer = BOOL(WINAPI*)(HWND window, LPCSTR file, UINT command, ULONG_PTR data);
HelpViewer SetHelpViewer(HelpViewer viewer);

#endif
