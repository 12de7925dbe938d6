#include "accounts/ImapAccount.h"

#include "base/ActivityLog.h"
#include "protocols/ImapSession.h"
#include "settings/GlobalSettings.h"

#include <new>

CMailboxSession* CImapAccount::NewSession() const
{
    return new (std::nothrow) CImapSession(g_activityLog, g_settings.SocketTimeoutSecs);
}
