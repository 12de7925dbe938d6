// The MAPI profiles of the current user.
#ifndef QUORBINET_ACCOUNTS_MAPIPROFILES_H
#define QUORBINET_ACCOUNTS_MAPIPROFILES_H

#include <windows.h>

// Fills the combo box with the names of the user's MAPI profiles; leaves it
// as it is when there are none.
void ListMapiProfiles(HWND combo);

#endif
