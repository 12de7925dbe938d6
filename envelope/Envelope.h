#ifndef QUORBINET_ENVELOPE_ENVELOPE_H
#define QUORBINET_ENVELOPE_ENVELOPE_H

#include <windows.h>

int ShowEnvelope(HWND owner);
void RefreshEnvelope();
bool IsEnvelopeOpen();

#endif
