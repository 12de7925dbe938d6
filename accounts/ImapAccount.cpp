#include "accounts/ImapAccount.h"

#include "accounts/MailboxLogin.h"
#include "base/ActivityLog.h"
#include "protocols/ImapSession.h"
#include "settings/GlobalSettings.h"
#include "settings/SettingsStore.h"

#include <new>

// Deleting the session logs out of the server.
CImapAccount::~CImapAccount()
{
    delete session;
}

void CImapAccount::LoadKindValues(const CSettingsKey& key)
{
    LoadServerValues(key);
}

bool CImapAccount::SaveKindValues(CSettingsKey& key)
{
    return SaveServerValues(key);
}

int CImapAccount::Initialise()
{
    return StartWinSock(g_activityLog);
}

int CImapAccount::Shutdown()
{
    Disconnect();
    StopWinSock();
    return 1;
}

CMailbox* CImapAccount::OpenMailbox(OwnerWindow owner, int localCheck)
{
    return OpenMailboxForCommand(owner, localCheck);
}

// A held session is handed out untested: a server that dropped it shows up as
// an exception of the first exchange, which breaks the session, and a broken
// one is not handed out again.
CMailbox* CImapAccount::OpenMailboxForCommand(OwnerWindow owner, int flag)
{
    if (session != nullptr && !session->IsBroken())
        return session;
    Disconnect();
    CImapSession* opened = new (std::nothrow) CImapSession(g_activityLog, g_settings.SocketTimeoutSecs);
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

void CImapAccount::CloseMailbox()
{
    if (!StayLoggedOn)
        Disconnect();
}

void CImapAccount::Disconnect()
{
    delete session;
    session = nullptr;
}
