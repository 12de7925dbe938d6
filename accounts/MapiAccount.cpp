#include "accounts/MapiAccount.h"

#include "accounts/MailboxLogin.h"
#include "accounts/SignInWatch.h"
#include "base/ActivityLog.h"
#include "protocols/MessageException.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>

CMapiAccount::~CMapiAccount()
{
    Shutdown();
}

// Taking the library twice would keep it loaded past the last Shutdown.
int CMapiAccount::Initialise()
{
    if (!holdsLibrary)
        holdsLibrary = LoadMapi(MapiDLL) != 0;
    if (!holdsLibrary)
        return 0;
    if (StayLoggedOn)
    {
        OpenMailboxForCommand(nullptr, 0);
        CloseMailbox();
    }
    return 1;
}

// An account whose load failed gives up nothing: the library it would take
// off may be another account's.
int CMapiAccount::Shutdown()
{
    Disconnect();
    if (holdsLibrary)
        UnloadMapi();
    holdsLibrary = false;
    return 1;
}

CMailbox* CMapiAccount::OpenMailbox(OwnerWindow owner, int localCheck)
{
    if (session != nullptr)
    {
        if (localCheck || (!ForceMAPIDownload && session->IsLoggedOn()))
            return session.get();
        if (session->IsLoggedOn())
            savedSession = std::move(session);
        else
            session.reset();
    }
    CMapiSession* opened = LogOnCurrent(owner, ForceMAPIDownload != 0);
    // The long-lived session goes back when the forced one fails, so that
    // the local check still has it.
    if (opened == nullptr && savedSession != nullptr)
        session = std::move(savedSession);
    return opened;
}

CMailbox* CMapiAccount::OpenMailboxForCommand(OwnerWindow owner, int flag)
{
    if (session != nullptr && session->IsLoggedOn())
        return session.get();
    return LogOnCurrent(owner, false);
}

void CMapiAccount::CloseMailbox()
{
    if (savedSession != nullptr)
    {
        session = std::move(savedSession);
        return;
    }
    if (!StayLoggedOn)
        session.reset();
}

void CMapiAccount::Disconnect()
{
    session.reset();
    savedSession.reset();
}

// A failed logon leaves the account's own sessions as they were: they have
// nothing to do with this one.
int CMapiAccount::SendMail(OwnerWindow owner, const char* recipients, const char* subject, const char* body,
                           int quiet)
{
    CMapiSession sending(g_activityLog);
    if (!LogOn(sending, owner, false))
        return 0;
    if (!sending.IsLoggedOn())
        return 1;
    return sending.SendMail(owner, recipients, subject, body);
}

int CMapiAccount::EnsureConnected(OwnerWindow owner, const char* caption)
{
    return 1;
}

CMapiSession* CMapiAccount::LogOnCurrent(OwnerWindow owner, bool forceDownload)
{
    session.reset(new (std::nothrow) CMapiSession(g_activityLog));
    if (session == nullptr)
    {
        g_activityLog.AddError("Out of memory error");
        return nullptr;
    }
    if (!LogOn(*session, owner, forceDownload))
    {
        session.reset();
        return nullptr;
    }
    return session.get();
}

bool CMapiAccount::LogOn(CMapiSession& logon, OwnerWindow owner, bool forceDownload)
{
    std::optional<CSignInWatch> signIn;
    if (ClickMSNConnect)
        signIn.emplace();
    try
    {
        logon.Logon(owner, Profile, MailPassword, forceDownload);
    }
    catch (const CMessageException& failure)
    {
        AddAccountError(failure.message, Name);
        return false;
    }
    return true;
}

void CMapiAccount::LoadKindValues(const CSettingsKey& key)
{
    ReadDword(key, "ClickMSNConnect", ClickMSNConnect);
    ReadDword(key, "ForceMAPIDownload", ForceMAPIDownload);
    ReadText(key, "MapiDLL", MapiDLL);
}

// Every value is written, even after a failure.
bool CMapiAccount::SaveKindValues(CSettingsKey& key)
{
    const bool written[] = {
        WriteDword(key, "ClickMSNConnect", ClickMSNConnect),
        WriteDword(key, "ForceMAPIDownload", ForceMAPIDownload),
        WriteString(key, "MapiDLL", MapiDLL),
    };
    return std::all_of(std::begin(written), std::end(written), [](bool ok) { return ok; });
}
