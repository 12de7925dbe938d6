#include "accounts/MailboxLogin.h"

#include "base/ActivityLog.h"
#include "protocols/Mailbox.h"
#include "protocols/MessageException.h"
#include "settings/GlobalSettings.h"

namespace
{
// After a login that threw: the session is logged out if it got as far as a
// connection.
bool AbandonLogin(CMailboxSession& session, const char* reason)
{
    g_activityLog.AddError(reason);
    try
    {
        session.Logout();
    }
    catch (const CSocketException&)
    {
    }
    return false;
}
} // namespace

bool LogInToMailbox(CMailboxSession& session, const char* host, std::int32_t port, const char* user,
                    const char* password)
{
    session.logTraffic = g_settings.LogOnlyErrors == LogTroubleshooting ? 1 : 0;
    try
    {
        session.Login(host, static_cast<unsigned short>(port), user, password);
    }
    catch (const CSocketException& failure)
    {
        return AbandonLogin(session, failure.message);
    }
    catch (const CMessageException& failure)
    {
        return AbandonLogin(session, failure.message);
    }
    return true;
}
