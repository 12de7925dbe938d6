// The calls that put icons into the taskbar notification area, change and
// remove them. Every image handed over is first recoloured with the icon
// group's colour; the shell keeps its own copy, so a recoloured image lives
// only for the duration of one call, and the caller's image is never
// destroyed. Each call returns the shell's result.
#ifndef QUORBINET_TRAY_TRAYSHELL_H
#define QUORBINET_TRAY_TRAYSHELL_H

#include "tray/Recolour.h"

#include <shellapi.h>
#include <windows.h>

// The longest tip the shell's record holds, without its terminating zero.
constexpr unsigned kTrayTipLength = 63;

// The record for owner and id in its 88-byte form (the one with the
// 64-character tip), with the tip cut to kTrayTipLength characters, or empty
// for none; no flags set.
NOTIFYICONDATAA MakeTrayRecord(HWND owner, UINT id, const char* tip);

BOOL TrayAdd(HWND owner, UINT id, HICON image, const char* tip, UINT callbackMessage, CIconColour colour);

// Without an image (null) only the tip changes and the shell keeps showing
// the image it has.
BOOL TrayModify(HWND owner, UINT id, HICON image, const char* tip, CIconColour colour);

BOOL TrayDelete(HWND owner, UINT id);

#endif
