/*
 * Provides an envelope window that never opens and ignores refreshes.
 */
#include "envelope/Envelope.h"

int ShowEnvelope(HWND)
{
    return 0;
}

void RefreshEnvelope() {}

bool IsEnvelopeOpen()
{
    return false;
}
