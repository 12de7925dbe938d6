// The prompt that asks for an icon's password before a guarded command runs.
#ifndef QUORBINET_TRAY_PASSWORDPROMPT_H
#define QUORBINET_TRAY_PASSWORDPROMPT_H

#include <windows.h>

// The most wrong passwords the prompt takes before it gives up.
constexpr int kPasswordAttempts = 3;

// Modal, owned by owner; nonzero when expected (letter case counting) was
// typed within kPasswordAttempts tries.
BOOL ShowPasswordPrompt(HWND owner, const char* expected);

#endif
