#ifndef QUORBINET_ENVELOPE_COMPOSE_H
#define QUORBINET_ENVELOPE_COMPOSE_H

#include <windows.h>

class CMailAccount;
class CMessageInfo;

int ReplyOrForward(CMailAccount* account, HWND owner, const CMessageInfo& message, const char* prefix,
                   const char* recipients, const char* text, int quote, int quiet);

#endif
