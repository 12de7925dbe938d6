// Replies and forwards of a message seen on a server, handed to its
// account's SendMail: interactively through the compose dialog, or quietly
// by a notification rule.
#ifndef QUORBINET_ENVELOPE_COMPOSE_H
#define QUORBINET_ENVELOPE_COMPOSE_H

#include "accounts/MailAccount.h"
#include "protocols/MessageInfo.h"

#include <windows.h>

// The subject is prefix and the message's subject ("Re: ", "FW: "); the body
// is text (null for none) and, with quote, the message quoted under a short
// header, its text fetched from the server when the check did not keep it
// (cut to the size the server gave). recipients may be null. 1 when the
// message was handed to SendMail, whatever came of it; 0, with nothing sent,
// when there is no account, the account cannot be reached (EnsureConnected),
// the text cannot be fetched or memory runs out.
int ReplyOrForward(CMailAccount* account, HWND owner, const CMessageInfo& message, const char* prefix,
                   const char* recipients, const char* text, int quote, int quiet);

#endif
