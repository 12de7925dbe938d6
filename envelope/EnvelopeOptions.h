// The "Envelope Options" dialog (1139): the envelope's columns, their order
// and visibility, its placing on top and its font.
#ifndef QUORBINET_ENVELOPE_ENVELOPEOPTIONS_H
#define QUORBINET_ENVELOPE_ENVELOPEOPTIONS_H

#include "notify/Notification.h"

#include <windows.h>

// Modal, owned by owner; edits settings itself. OK stores the columns and
// the check boxes (true); a font chosen with "&Font..." is kept even when the
// dialog is cancelled.
bool ShowEnvelopeOptions(HWND owner, CDefaultNotification& settings);

#endif
