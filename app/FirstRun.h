// The set-up of the first start, when the profile holds no account.
#ifndef QUORBINET_APP_FIRSTRUN_H
#define QUORBINET_APP_FIRSTRUN_H

#include <windows.h>

// Offers an account set up from the mail programs detected, when there are
// any; says so when there are none or no account came of it. Then opens the
// Accounts dialog (command 40024), which ends before this returns. An account
// the user confirms is initialised and goes to the front of the account list.
void RunFirstRunSetUp(HWND window);

#endif
