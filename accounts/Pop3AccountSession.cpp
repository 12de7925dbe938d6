#include "accounts/Pop3Account.h"

#include "base/ActivityLog.h"
#include "protocols/MessageException.h"
#include "protocols/Pop3Session.h"
#include "settings/GlobalSettings.h"

#include <new>

namespace
{

// After a login that threw: the session is told QUIT if it got as far as a
// connection, and goes.
void AbandonLogin(CPop3Session* session, const char* reason)
{
    g_activityLog.AddError(reason);
    try
    {
        session->Logout();
    }
    catch (const CSocketException&)
    {
    }
    delete session;
}

} // namespace

int CPop3Account::Initialise()
{
    return StartWinSock(g_activityLog);
}

int CPop3Account::Shutdown()
{
    Disconnect();
    StopWinSock();
    return 1;
}

CMailbox* CPop3Account::OpenMailbox(OwnerWindow owner, int localCheck)
{
    Disconnect();
    return OpenMailboxForCommand(owner, localCheck);
}

// A held session is handed out untested: a server that dropped it shows up as
// an exception of the command's first exchange, which breaks the session, and
// a broken one is not handed out again.
CMailbox* CPop3Account::OpenMailboxForCommand(OwnerWindow owner, int flag)
{
    if (session != nullptr && !session->IsBroken())
        return session;
    Disconnect();
    CPop3Session* opened = new (std::nothrow) CPop3Session(g_activityLog, g_settings.SocketTimeoutSecs);
    if (opened == nullptr)
    {
        g_activityLog.AddError("Out of memory error");
        return nullptr;
    }
    opened->logTraffic = g_settings.LogOnlyErrors == LogTroubleshooting ? 1 : 0;
    opened->tls = MailServerTls(g_settings.ExtraCaFile);
    try
    {
        opened->Login(MailServer, static_cast<unsigned short>(Port), Profile, MailPassword);
    }
    catch (const CSocketException& failure)
    {
        AbandonLogin(opened, failure.message);
        return nullptr;
    }
    catch (const CMessageException& failure)
    {
        AbandonLogin(opened, failure.message);
        return nullptr;
    }
    session = opened;
    return session;
}

void CPop3Account::CloseMailbox()
{
    if (!StayLoggedOn)
        Disconnect();
}

void CPop3Account::Disconnect()
{
    delete session;
    session = nullptr;
}
