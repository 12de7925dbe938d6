// The "Stay Connected" prompt after a check that dialled: counts down and
// hangs up unless the user chooses to stay online.
#ifndef QUORBINET_ACCOUNTS_STAYCONNECTED_H
#define QUORBINET_ACCOUNTS_STAYCONNECTED_H

#include <windows.h>

#include <cstdint>

// Modal, centred on the desktop and topmost, counting down from seconds;
// nonzero when the user pressed "&Stay Connected", 0 for "&Disconnect" or when
// the time ran out.
BOOL ShowStayConnected(HWND owner, std::int32_t seconds, const char* entry);

#endif
