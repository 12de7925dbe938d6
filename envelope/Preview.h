// The preview "Quorbinet Message Preview" (dialog 1077) of one message of the
// envelope window, and the fetching of a message's text for a command.
#ifndef QUORBINET_ENVELOPE_PREVIEW_H
#define QUORBINET_ENVELOPE_PREVIEW_H

#include "accounts/MailAccount.h"
#include "protocols/MessageInfo.h"

#include <windows.h>

#include <cstdint>

// Modal, owned by owner, the envelope window, whose rows Previous and Next
// walk. 0 for a null message, else 1 once the preview has closed.
int PreviewMessage(HWND owner, CMessageInfo* message);

// The message's text from its account's mailbox: into buffer, which holds
// size + 1 bytes, when one is given, and into target's window text when one
// is given. 1 when the text was fetched; a failure has been logged and
// shown on owner.
int FetchMessageText(CMailAccount* account, HWND owner, const char* uid, HWND target, std::int32_t size,
                     char* buffer);

#endif
