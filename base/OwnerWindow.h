// The window that owns the dialogs and message boxes an operation may show,
// as portable code passes it on. It is the Windows headers' own window handle
// type in their strict mode, which the Windows build uses, so a window handle
// passes as it is; elsewhere it is an opaque pointer, and null.
#ifndef QUORBINET_BASE_OWNERWINDOW_H
#define QUORBINET_BASE_OWNERWINDOW_H

struct HWND__;
using OwnerWindow = HWND__*;

#endif
