/*
 * Logs a mailbox session in and turns a login that throws into one error line and a false result.
 * LogInToMailbox catches the exception, and AbandonLogin logs its text through AddAccountError
 * before logging the session out.
 */
#include "accounts/MailboxLogin.h"

#include "base/ActivityLog.h"
#include "protocols/Mailbox.h"
#include "protocols/MessageException.h"
#include "settings/GlobalSettings.h"

#include <cstdio>
#include <cstring>

namespace
{
// After a login that threw: the session is logged out if it got as far as a
// connection.
bool AbandonLogin(CMailboxSession& session, const char* reason, const char* account)
{
    AddAccountError(reason, account);
    try
    {
        // The connection may be what failed, so logging out can throw as well; the cause is
        // already in the log by then.
        session.Logout();
    }
    catch (const CSocketException&)
    {
    }
    return false;
}
} // namespace

void AddAccountError(const char* reason, const char* account)
{
    if (account[0] == '\0')
    {
        g_activityLog.AddError(reason);
        return;
    }
    char line[sizeof CLogEntry::text];
    const std::size_t length = std::strlen(reason);
    // "Login failed" and "Login failed." both give "Login failed. Account: Home." for the account
    // Home. The length test keeps an empty reason from being read at index -1.
    const bool ended = length > 0 && reason[length - 1] == '.';
    std::snprintf(line, sizeof line, "%s%s Account: %s.", reason, ended ? "" : ".", account);
    g_activityLog.AddError(line);
}

bool LogInToMailbox(CMailboxSession& session, const char* account, const char* host, std::int32_t port,
                    const char* user, const char* password)
{
    // Set before Login, so that the login's own exchange falls under the setting too.
    session.logTraffic = g_settings.LogOnlyErrors == LogTroubleshooting ? 1 : 0;
    try
    {
        // The cast keeps the low 16 bits, so port must lie within 0 to 65535: 65561 would turn
        // into 25.
        session.Login(host, static_cast<unsigned short>(port), user, password);
    }
    catch (const CSocketException& failure)
    {
        return AbandonLogin(session, failure.message, account);
    }
    catch (const CMessageException& failure)
    {
        return AbandonLogin(session, failure.message, account);
    }
    return true;
}
