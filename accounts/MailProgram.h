// Starting the user's own mail program, or bringing a running copy of it to
// the front. CMailAccount::RunMailProgram is built on these.
#ifndef QUORBINET_ACCOUNTS_MAILPROGRAM_H
#define QUORBINET_ACCOUNTS_MAILPROGRAM_H

#include <windows.h>

// Restores every top-level window whose title is not empty and contains text
// (letter case counts) when it is minimised, and makes it the foreground
// window; every window is visited, not only the first that matches. Nonzero
// when at least one window was found.
BOOL RestoreWindowWithTitle(const char* text);

#endif
