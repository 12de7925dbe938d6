// The preview of a message's text, and the text fetched from its server.
#ifndef QUORBINET_ENVELOPE_PREVIEW_H
#define QUORBINET_ENVELOPE_PREVIEW_H

#include "accounts/MailAccount.h"

#include <windows.h>

#include <cstdint>

int FetchMessageText(CMailAccount* account, HWND owner, const char* uid, HWND target, std::int32_t size,
                     char* buffer);

#endif
