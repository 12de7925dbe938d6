// Deleting one message from its account's mailbox on the server.
#ifndef QUORBINET_ENVELOPE_DELETEONSERVER_H
#define QUORBINET_ENVELOPE_DELETEONSERVER_H

#include "accounts/MailAccount.h"

#include <windows.h>

// 1 when the mailbox was reached and asked to delete the message, whatever
// it answered; 0 when the account, the connection or the mailbox failed
// first. Quiet: only the activity log hears of a failure.
int DeleteOnServer(CMailAccount* account, HWND owner, const char* uid, int quiet);

#endif
