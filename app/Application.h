// Process-wide values of the running copy, set once at start.
#ifndef QUORBINET_APP_APPLICATION_H
#define QUORBINET_APP_APPLICATION_H

#include "app/CommandLine.h"
#include "base/Program.h"

#include <windows.h>

// Owner of the dialogs and target of every command; null until it is created.
extern HWND g_mainWindow;
// The profile's settings key, window title and mailbox label, and the command
// this start was given.
extern CStartParameters g_start;

#endif
