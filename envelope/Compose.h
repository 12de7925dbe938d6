#ifndef QUORBINET_ENVELOPE_COMPOSE_H
#define QUORBINET_ENVELOPE_COMPOSE_H

#include "accounts/MailAccount.h"
#include "protocols/MessageInfo.h"

#include <windows.h>

int ReplyOrForward(CMailAccount* account, HWND owner, const CMessageInfo& message, const char* prefix,
                   const char* recipients, const char* text, int quote, int quiet);

#endif
