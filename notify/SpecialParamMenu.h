// The menu of special parameters beside a rule's texts: the chosen
// parameter goes into the text at the caret.
#ifndef QUORBINET_NOTIFY_SPECIALPARAMMENU_H
#define QUORBINET_NOTIFY_SPECIALPARAMMENU_H

#include <windows.h>

// The "SpecialParams" popup, centred at the mouse pointer; the chosen
// command reaches owner as WM_COMMAND.
void ShowSpecialParamMenu(HWND owner);

// For a command of that menu: replaces the selection of edit, undoably, by
// the command's parameter and gives edit the focus. False for any other
// command.
bool InsertSpecialParam(HWND edit, UINT command);

#endif
