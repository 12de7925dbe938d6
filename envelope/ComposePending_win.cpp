#include "envelope/Compose.h"

int ReplyOrForward(CMailAccount* account, HWND owner, const CMessageInfo& message, const char* prefix,
                   const char* recipients, const char* text, int quote, int quiet)
{
    return 0;
}
