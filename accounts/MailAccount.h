// The mail accounts: the fields every account has, its dial-up settings, the
// three kinds and the table of mail programs that accounts are set up from.
//
// The fields, their defaults and the kinds are portable; the operations that
// take a window or a registry key exist in the Windows build only.
#ifndef QUORBINET_ACCOUNTS_MAILACCOUNT_H
#define QUORBINET_ACCOUNTS_MAILACCOUNT_H

#include "settings/ItemList.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

class CMailbox;
class CPop3Session;

// The values of MailSystemType.
enum MailSystemKind : std::int32_t
{
    MailSystemMapi = 1,
    MailSystemPop3 = 2,
    MailSystemImap = 3,
};

// The values of DialOption.
enum DialOptionValue : std::int32_t
{
    DialCheckIfConnected = 0,
    DialCheckIfAnyConnected = 1,
    DialBeforeChecking = 2,
    DialLanConnection = 3,
};

struct CMailVendor
{
    const char* name;
    std::int32_t kind;
};

// The mail programs whose settings an account can be set up from, indexed by
// MailVendor; kMailVendorCount entries, then a terminator of kind -1 and no name.
constexpr int kMailVendorCount = 11;
extern const CMailVendor g_mailVendors[kMailVendorCount + 1];

// The vendor's name, or "Unknown" for -1 and for any index outside the table.
const char* VendorName(std::int32_t vendor);

struct CDialSettings
{
    char RasUser[257] = {};
    char RasPassword[257] = {};
    char RasDomain[16] = {};
    char RasEntry[257] = {};
    std::uint32_t RedialWhenBusy = 1;
    std::int32_t RedialTries = 1;
    std::int32_t RedialMinutes = 0;
    std::int32_t RedialSeconds = 30;
    // 0: reached over a LAN; nonzero: over dial-up. Kept in step with DialOption
    // by CMailAccount::SetDialOption.
    std::int32_t ConnectionType = 0;
    std::int32_t StayConnectedPromptSecs = 15;
    std::int32_t StayConnectedOption = 0;
};

// An account of one of the three kinds; only the kinds are created. Passwords
// are held in clear in memory and only stored protected.
//
// Operations that this build does not carry out yet report failure (0 or
// null) and change nothing: EditProperties, Initialise, Shutdown,
// OpenMailbox, CloseMailbox, Disconnect, SendMail, GetConnectionState, Dial,
// HangUp and EnsureConnected.
class CMailAccount : public CListItem
{
  public:
    CMailAccount(const CMailAccount&) = delete;
    CMailAccount& operator=(const CMailAccount&) = delete;
    ~CMailAccount() override = default;

#ifdef _WIN32
    // Names the account after its vendor ("Eudora Mail Account", "Unknown Mail
    // Account"); nonzero when the user confirmed.
    virtual BOOL SetUpNew(HWND owner);
    // Nonzero when the user pressed OK.
    virtual BOOL EditProperties(HWND owner);
    // Read and write the account's values in the subkey subKey of parent,
    // created when missing. Zero, the account untouched, when the subkey
    // cannot be opened.
    virtual BOOL Load(HKEY parent, const char* subKey);
    virtual BOOL Save(HKEY parent, const char* subKey);
    // Starts the mail program, or brings a running copy forward, and then
    // stamps LastInbox; a program that cannot be started is logged as an
    // error and leaves LastInbox as it was.
    virtual void RunMailProgram();
    virtual BOOL Initialise();
    virtual BOOL Shutdown();
    virtual CMailbox* OpenMailbox(HWND owner, BOOL localCheck);
    virtual CMailbox* OpenMailboxForCommand(HWND owner, int flag);
    virtual void CloseMailbox();
    virtual void Disconnect();
    virtual BOOL SendMail(HWND owner, const char* recipients, const char* subject, const char* body,
                          BOOL quiet);
#endif
    virtual CDialSettings* GetDialSettings();
#ifdef _WIN32
    virtual BOOL GetConnectionState(BOOL* usesDialUp, BOOL* connected);
    virtual BOOL Dial(BOOL* connected, BOOL* dialledHere, BOOL singleTry);
    virtual void HangUp();
    virtual BOOL EnsureConnected(HWND owner, const char* caption);
#endif

    // Sets DialOption and ConnectionType with it: 0 for a LAN connection, 1
    // for every option that involves dial-up.
    void SetDialOption(std::int32_t option);

    std::uint32_t StayLoggedOn = 0;
    std::int32_t MailSystemType = -1;
    std::int32_t MailVendor = -1;
    std::int32_t DialOption = DialLanConnection;
    char Name[61] = {};
    // MAPI: the profile name; POP3 and IMAP: the user name sent at login.
    char Profile[129] = {};
    char MailPassword[30] = {};
    char MailPath[260] = {};
    char MailProgramParams[260] = {};
    char MailProgramDir[260] = {};
    char MailServer[100] = {};
    // "%Y/%m/%d %H:%M:%S", local time: when the user last started the mail
    // program for this account.
    char LastInbox[24] = {};
    CDialSettings dialSettings;

  protected:
    explicit CMailAccount(std::int32_t kind) : MailSystemType(kind) {}

#ifdef _WIN32
  private:
    // The values only the kind stores, in the account's open subkey.
    virtual void LoadKindValues(HKEY key) = 0;
    virtual void SaveKindValues(HKEY key) = 0;

    void LoadCommonValues(HKEY key);
    void SaveCommonValues(HKEY key);
    void LoadDialSettings(HKEY key);
    void SaveDialSettings(HKEY key);
#endif
};

// The sending side and the server port of the POP3 and IMAP kinds.
class CServerSettings
{
  public:
    explicit CServerSettings(std::int32_t defaultPort) : Port(defaultPort) {}

    char MailSendServer[100] = {};
    // The sender's address for "MAIL FROM" and the "From:" line.
    char EMailAddress[100] = {};
    // The sender's display name for the "From:" line.
    char FriendlyUserName[100] = {};
    std::int32_t Port;
    std::int32_t SMTPPort = 25;

#ifdef _WIN32
  protected:
    void LoadServerValues(HKEY key);
    void SaveServerValues(HKEY key) const;
#endif
};

// Logged on while it holds a session. OpenMailboxForCommand logs in when it
// holds none and otherwise hands out the held one untested; CloseMailbox
// keeps it with StayLoggedOn, Disconnect always drops it. Dropping it sends
// QUIT, which carries out the deletions asked for in it.
//
// A POP3 session shows the messages that were there when it logged in and
// never those that arrive later, so OpenMailbox, the check's, always logs in
// afresh: a held session serves only the commands between two checks.
class CPop3Account : public CMailAccount, public CServerSettings
{
  public:
    CPop3Account() : CMailAccount(MailSystemPop3), CServerSettings(110) {}
    ~CPop3Account() override;

#ifdef _WIN32
    // Start and stop the sockets library; Shutdown disconnects first.
    BOOL Initialise() override;
    BOOL Shutdown() override;
    // The arguments are ignored. A failed login is logged with the
    // exception's text and gives null.
    CMailbox* OpenMailbox(HWND owner, BOOL localCheck) override;
    CMailbox* OpenMailboxForCommand(HWND owner, int flag) override;
    void CloseMailbox() override;
    void Disconnect() override;
#endif

    // Owned; null while logged off.
    CPop3Session* session = nullptr;

#ifdef _WIN32
  private:
    void LoadKindValues(HKEY key) override;
    void SaveKindValues(HKEY key) override;
#endif
};

class CImapAccount : public CMailAccount, public CServerSettings
{
  public:
    CImapAccount() : CMailAccount(MailSystemImap), CServerSettings(143) {}

#ifdef _WIN32
  private:
    void LoadKindValues(HKEY key) override;
    void SaveKindValues(HKEY key) override;
#endif
};

class CMapiAccount : public CMailAccount
{
  public:
    CMapiAccount() : CMailAccount(MailSystemMapi) { StayLoggedOn = 1; }

    // Log on with forced download of new mail for each check.
    std::uint32_t ForceMAPIDownload = 1;
    char MapiDLL[260] = "MAPI32.DLL";
    // While logging on, press the connect button of a "Sign In" window.
    std::uint32_t ClickMSNConnect = 0;

#ifdef _WIN32
  private:
    void LoadKindValues(HKEY key) override;
    void SaveKindValues(HKEY key) override;
#endif
};

// A new account of kind 1, 2 or 3 with every default; null for any other kind
// and when memory runs out (the caller tells the two apart by the kind).
CMailAccount* CreateAccount(std::int32_t kind);

#endif
