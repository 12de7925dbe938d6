// Starting the user's own mail program of an account, or bringing a running
// copy of it to the front.
#ifndef QUORBINET_ACCOUNTS_MAILPROGRAM_H
#define QUORBINET_ACCOUNTS_MAILPROGRAM_H

#include <windows.h>

class CMailAccount;

// Starts the account's mail program, or brings a running copy forward, and
// then stamps LastInbox; a program that cannot be started is logged as an
// error and leaves LastInbox as it was.
void RunMailProgram(CMailAccount& account);

// Restores every top-level window whose title is not empty and contains text
// (letter case counts) when it is minimised, and makes it the foreground
// window; every window is visited, not only the first that matches. Nonzero
// when at least one window was found.
BOOL RestoreWindowWithTitle(const char* text);

#endif
