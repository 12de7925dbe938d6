/*
 * Keeps at most one logged-in session per account and hands it to the commands that need the
 * mailbox. The derived class supplies the unconnected session through NewSession; the TLS settings
 * and the login are added here, and the account takes the session over only after the login
 * succeeded. Sending goes through SMTP and does not use that session.
 */
#include "accounts/ServerAccount.h"

#include "accounts/MailboxLogin.h"
#include "accounts/SmtpSending.h"
#include "base/ActivityLog.h"
#include "protocols/LoopbackHost.h"
#include "protocols/Mailbox.h"
#include "settings/GlobalSettings.h"

// Deleting the session logs out of the server.
CServerAccount::~CServerAccount()
{
    delete session;
}

int CServerAccount::SetUpNew(OwnerWindow owner)
{
    UseTlsDefaults();
    return CMailAccount::SetUpNew(owner);
}

int CServerAccount::Initialise()
{
    return StartWinSock(g_activityLog);
}

int CServerAccount::Shutdown()
{
    // Comes before the sockets library is stopped, because logging out still talks to the server.
    Disconnect();
    StopWinSock();
    return 1;
}

CMailbox* CServerAccount::OpenMailbox(OwnerWindow owner, int localCheck)
{
    return OpenMailboxForCommand(owner, localCheck);
}

CMailbox* CServerAccount::OpenMailboxForCommand(OwnerWindow owner, int flag)
{
    if (session != nullptr && !session->IsBroken())
        return session;
    // Deletes a broken session, which would otherwise leak when the pointer is replaced below.
    Disconnect();
    CMailboxSession* opened = NewSession();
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
    // Set last, so a failed login leaves the account with no session and the next command tries
    // again.
    session = opened;
    return session;
}

void CServerAccount::CloseMailbox()
{
    if (!StayLoggedOn)
        Disconnect();
}

void CServerAccount::Disconnect()
{
    delete session;
    session = nullptr;
}

int CServerAccount::SendMail(OwnerWindow owner, const char* recipients, const char* subject, const char* body,
                             int quiet)
{
    return SendMailBySmtp(*this, owner, recipients, subject, body, quiet);
}

void CServerAccount::LoadKindValues(const CSettingsKey& key)
{
    LoadServerValues(key);
}

bool CServerAccount::SaveKindValues(CSettingsKey& key)
{
    return SaveServerValues(key);
}

std::vector<std::string> CServerAccount::ClearTextPasswordHosts() const
{
    std::vector<std::string> hosts;
    // A host counts only if it is named, used without TLS and not this machine.
    const auto exposes = [](const char* host, std::int32_t security)
    { return host[0] != '\0' && security == TlsNone && !IsLoopbackHost(host); };
    if (MailPassword[0] == '\0')
        return hosts;
    if (exposes(MailServer, MailServerSecurity))
        hosts.push_back(MailServer);
    // The sending server matters only if it is signed in to. When both servers have the same name,
    // the host is listed once; the test for an empty list protects the access to hosts[0].
    if (SMTPAuthentication != SmtpSignInNone && exposes(MailSendServer, SMTPSecurity) &&
        (hosts.empty() || hosts[0] != MailSendServer))
        hosts.push_back(MailSendServer);
    return hosts;
}
