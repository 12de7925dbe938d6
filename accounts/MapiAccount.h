// The MAPI kind of account: reads and sends mail through the local mail
// system's Simple MAPI library.
#ifndef QUORBINET_ACCOUNTS_MAPIACCOUNT_H
#define QUORBINET_ACCOUNTS_MAPIACCOUNT_H

#include "accounts/MailAccount.h"
#include "accounts/MapiSession.h"

#include <cstdint>
#include <memory>

// Logged off, logged on (a current session), or in a forced check: a
// temporary session that downloaded new mail is current, and the long-lived
// one is parked until CloseMailbox brings it back. A failed logon is logged
// with the account's name and leaves no session behind it.
//
// A logon that the user cancelled leaves a current session that is not
// logged on, whose walk is empty. The local check of the clock takes it as
// it is, so the logon dialog does not come back every minute; every other
// opening of the mailbox logs on afresh in its place.
class CMapiAccount : public CMailAccount
{
  public:
    CMapiAccount() : CMailAccount(MailSystemMapi) { StayLoggedOn = 1; }
    // Shuts the account down.
    ~CMapiAccount() override;

    // Loads the library that MapiDLL names (or shares the one loaded) and,
    // with StayLoggedOn, logs on at once without a window and keeps the
    // session. The result is that of the load.
    int Initialise() override;
    // Disconnects, then gives up the library, if Initialise took it.
    int Shutdown() override;
    // With a session: the local check takes it, and so does every check
    // without ForceMAPIDownload; otherwise the session is parked and a new
    // one logs on with forced download. Without one, a new one logs on.
    CMailbox* OpenMailbox(OwnerWindow owner, int localCheck) override;
    // The session logged on, or a new one without forced download; nothing
    // is parked. flag is ignored.
    CMailbox* OpenMailboxForCommand(OwnerWindow owner, int flag) override;
    // Ends a forced check, the parked session current again; otherwise
    // keeps the session with StayLoggedOn and drops it without.
    void CloseMailbox() override;
    void Disconnect() override;
    // Logs on a session of its own for the message, which goes through the
    // mail system's send dialog (CMapiSession::SendMail); quiet is not used,
    // as the dialog always shows. Nonzero when sent, cancelled in the dialog
    // or when the user cancelled the logon.
    int SendMail(OwnerWindow owner, const char* recipients, const char* subject, const char* body,
                 int quiet) override;
    // MAPI commands never ask to dial: always 1.
    int EnsureConnected(OwnerWindow owner, const char* caption) override;

    // Log on with forced download of new mail for each check.
    std::uint32_t ForceMAPIDownload = 1;
    char MapiDLL[260] = "MAPI32.DLL";
    // While logging on, press the connect button of a "Sign In" window.
    std::uint32_t ClickMSNConnect = 0;

    // The current session and the parked one; null when there is none.
    std::unique_ptr<CMapiSession> session;
    std::unique_ptr<CMapiSession> savedSession;

  private:
    // A new current session, logged on; null, with the failure logged, when
    // it cannot be made or refuses the logon.
    CMapiSession* LogOnCurrent(OwnerWindow owner, bool forceDownload);
    // Logs session on, with the sign-in watch when ClickMSNConnect asks
    // for it; a refusal is logged and gives false.
    bool LogOn(CMapiSession& logon, OwnerWindow owner, bool forceDownload);

    void LoadKindValues(const CSettingsKey& key) override;
    bool SaveKindValues(CSettingsKey& key) override;

    // Whether Initialise counted this account among the library's users.
    bool holdsLibrary = false;
};

#endif
