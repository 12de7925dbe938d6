/*
 * Deletes one message in two steps: it connects the account, then gives RunOnMailbox a callback
 * that sends the delete to the mailbox.
 */
#include "envelope/DeleteOnServer.h"

#include "base/ActivityLog.h"
#include "base/Program.h"
#include "envelope/ServerCommand.h"
#include "protocols/Mailbox.h"

int DeleteOnServer(CMailAccount* account, HWND owner, const char* uid, int quiet)
{
    if (account == nullptr || !account->EnsureConnected(owner, "Quorbinet Delete Message"))
        return 0;
    return RunOnMailbox(*account, owner, quiet,
                        [owner, uid, quiet](CMailbox& mailbox)
                        {
                            if (!mailbox.DeleteMessage(uid) && !quiet)
                                MessageBoxA(owner,
                                            "Unable to delete message. It may no longer available from Mail "
                                            "Server.",
                                            kProgramCaption, MB_OK | MB_ICONSTOP);
                            // 1 even after a refused delete: the result tells that the mailbox was
                            // reached, not that the message is gone.
                            return 1;
                        });
}
