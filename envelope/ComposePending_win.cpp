/*
 * Defines a reply and forward command that composes nothing and returns 0.
 */
#include "envelope/Compose.h"

int ReplyOrForward(CMailAccount*, HWND, const CMessageInfo&, const char*, const char*, const char*, int, int)
{
    return 0;
}
