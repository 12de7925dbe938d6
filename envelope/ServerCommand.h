// One command on an account's mailbox for the user: the mailbox opened,
// the work done, the mailbox closed, and a connection or protocol failure
// reported.
#ifndef QUORBINET_ENVELOPE_SERVERCOMMAND_H
#define QUORBINET_ENVELOPE_SERVERCOMMAND_H

#include "accounts/MailAccount.h"
#include "protocols/Mailbox.h"
#include "protocols/MessageException.h"
#include "protocols/SocketException.h"

#include <windows.h>

// Logs the failure's text as an error line and, unless quiet, tells the user
// that the server could not be reached.
void ReportServerFailure(HWND owner, const char* text, int quiet);

// work(mailbox)'s result, or 0 when no mailbox opened (the account has said
// why) or the work failed with an exception.
template <typename Work> int RunOnMailbox(CMailAccount& account, HWND owner, int quiet, Work work)
{
    CMailbox* mailbox = account.OpenMailboxForCommand(owner, 0);
    if (mailbox == nullptr)
        return 0;
    try
    {
        const int result = work(*mailbox);
        account.CloseMailbox();
        return result;
    }
    catch (const CSocketException& failure)
    {
        account.CloseMailbox();
        ReportServerFailure(owner, failure.message, quiet);
    }
    catch (const CMessageException& failure)
    {
        account.CloseMailbox();
        ReportServerFailure(owner, failure.message, quiet);
    }
    return 0;
}

#endif
