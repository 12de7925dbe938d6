// The Accounts dialog: lists the accounts, adds one by mail program or
// account type or from a detected mail program, opens an account's
// properties and removes accounts.
#ifndef QUORBINET_OPTIONS_ACCOUNTSDIALOG_H
#define QUORBINET_OPTIONS_ACCOUNTSDIALOG_H

#include <windows.h>

// Modal, owned by owner; works on the account list itself. While it is open
// every account is shut down; closing it initialises them all again. The
// caller saves the list afterwards.
void ShowAccountsDialog(HWND owner);

#endif
