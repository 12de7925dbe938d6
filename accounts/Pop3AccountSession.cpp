#include "accounts/Pop3Account.h"

#include "accounts/MailboxLogin.h"
#include "base/ActivityLog.h"
#include "protocols/Pop3Session.h"
#include "settings/GlobalSettings.h"

#include <new>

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
    opened->tls = MailServerTls(g_settings.ExtraCaFile);
    if (!LogInToMailbox(*opened, Name, MailServer, Port, Profile, MailPassword))
    {
        delete opened;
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
