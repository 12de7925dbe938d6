// The phone-book entries of Dial-Up Networking, as the dial-up component
// reads them.
#ifndef QUORBINET_ACCOUNTS_PHONEBOOK_H
#define QUORBINET_ACCOUNTS_PHONEBOOK_H

#include <windows.h>

// Empties the combo box and adds one line per entry. False, with the reason
// in the activity log, when there is no component or it could not read the
// entries.
bool ListPhoneBookEntries(HWND combo);

#endif
