// "Select Media File": the file a notification plays, the parameters it is
// started with and the folder it starts in.
#ifndef QUORBINET_NOTIFY_SELECTMEDIA_H
#define QUORBINET_NOTIFY_SELECTMEDIA_H

#include "notify/Notification.h"

#include <windows.h>

// Modal, owned by owner; nonzero when OK closed it, and only then are the
// notification's three media texts replaced. The file is not checked here:
// the pages check it when they are applied.
BOOL SelectMediaFile(HWND owner, CNotification& notification);

#endif
