// The About box: a property sheet with the one page "About Quorbinet", showing
// what the program's version resource records and the Windows it runs on.
#ifndef QUORBINET_APP_ABOUTBOX_H
#define QUORBINET_APP_ABOUTBOX_H

#include <windows.h>

#include <string>

// Modal, owned by owner.
void ShowAboutBox(HWND owner);

// The Windows version text for a GetVersion result: the major version in the
// low byte, the minor in the next, the build in the high word, whose top bit
// is set on Windows 95.
std::string WindowsVersionText(DWORD version);

#endif
