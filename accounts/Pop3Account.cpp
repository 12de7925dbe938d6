/*
 * Gives each check a fresh POP3 login by dropping the held session first, and creates the sessions
 * that CServerAccount logs in.
 */
#include "accounts/Pop3Account.h"

#include "base/ActivityLog.h"
#include "protocols/Pop3Session.h"
#include "settings/GlobalSettings.h"

#include <new>

CMailbox* CPop3Account::OpenMailbox(OwnerWindow owner, int localCheck)
{
    Disconnect();
    return OpenMailboxForCommand(owner, localCheck);
}

CMailboxSession* CPop3Account::NewSession() const
{
    return new (std::nothrow) CPop3Session(g_activityLog, g_settings.SocketTimeoutSecs);
}
