// The part of a mail account that every kind shares: its fields, its dial-up
// settings and the virtual operations that every kind answers; and the table
// of mail programs that accounts are set up from. The kinds are in
// Pop3Account.h, ImapAccount.h and MapiAccount.h.
#ifndef QUORBINET_ACCOUNTS_MAILACCOUNT_H
#define QUORBINET_ACCOUNTS_MAILACCOUNT_H

#include "accounts/SecretStore.h"
#include "base/OwnerWindow.h"
#include "settings/ItemList.h"

#include <cstdint>

class CMailAccount;
class CMailbox;
class CSettingsKey;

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

// The mail programs on the machine, as a new account sees them: whether one
// is installed, the question whether to use its settings, and the import.
// Detection and the importers sit above the accounts, which only know this
// interface; with none installed no import is offered.
class CMailProgramSettings
{
  public:
    virtual ~CMailProgramSettings() = default;
    virtual bool IsInstalled(std::int32_t vendor) = 0;
    // "Quorbinet has found settings for ..." with OK and Cancel; true for OK.
    virtual bool ConfirmUse(OwnerWindow owner, const char* vendorName) = 0;
    // Fills account from the settings of the vendor's program.
    virtual void Import(OwnerWindow owner, CMailAccount& account, std::int32_t vendor) = 0;
};

// The one that SetUpNew asks; null for none. Returns the one it replaces.
CMailProgramSettings* SetMailProgramSettings(CMailProgramSettings* settings);

// Shows an account's property sheet, nonzero when the user confirmed it. The
// pages are windows, so the Windows half hands the sheet here at start-up.
using AccountPropertiesSheet = int (*)(OwnerWindow owner, CMailAccount& account);

// The one that EditProperties shows; null for none, which confirms nothing.
// Returns the one it replaces.
AccountPropertiesSheet SetAccountPropertiesSheet(AccountPropertiesSheet sheet);

// An account of one of the three kinds; only the kinds are created. Passwords
// are held in clear in memory and only stored protected. Results are nonzero
// for success and 0 for failure; owner owns what an operation shows.
//
// Operations that this build does not carry out yet report failure (0 or
// null) and change nothing: Initialise, Shutdown,
// OpenMailbox, CloseMailbox, Disconnect and SendMail.
class CMailAccount : public CListItem
{
  public:
    CMailAccount(const CMailAccount&) = delete;
    CMailAccount& operator=(const CMailAccount&) = delete;
    ~CMailAccount() override = default;

    // Names the account after its vendor ("Eudora Mail Account", "Unknown Mail
    // Account"); when that vendor's program is installed and the user agrees,
    // imports its settings and sets DialOption from the connection found.
    // Then the account's properties: nonzero when the user confirmed them.
    // The three kinds share these steps, so they keep this one.
    virtual int SetUpNew(OwnerWindow owner);
    // The account's property sheet: nonzero when the user pressed OK, which
    // is the only way the sheet changes the account.
    virtual int EditProperties(OwnerWindow owner);
    // Read the account's values from its key, a missing value keeping the
    // field as it is, and write them into it; Save gives 0 when a value could
    // not be written.
    virtual void Load(const CSettingsKey& key);
    virtual int Save(CSettingsKey& key);
    virtual int Initialise();
    virtual int Shutdown();
    virtual CMailbox* OpenMailbox(OwnerWindow owner, int localCheck);
    virtual CMailbox* OpenMailboxForCommand(OwnerWindow owner, int flag);
    virtual void CloseMailbox();
    virtual void Disconnect();
    virtual int SendMail(OwnerWindow owner, const char* recipients, const char* subject, const char* body,
                         int quiet);
    virtual CDialSettings* GetDialSettings();
    // The dial-up operations (accounts/DialUp.cpp), through the component of
    // DialUp(). Whether the account uses dial-up and its connection is up;
    // 0 when the component failed to tell.
    virtual int GetConnectionState(int* usesDialUp, int* connected);
    // Dials the entry unless *connected, with the redials of the dial settings
    // (one try with singleTry); *dialledHere tells whether this call brought
    // the connection up. Nonzero when connected, and also when the component
    // is absent (*connected then stays 0).
    virtual int Dial(int* connected, int* dialledHere, int singleTry);
    virtual void HangUp();
    // Before a command that needs the server: offers to dial a connection
    // that is down. Nonzero when the command may go on.
    virtual int EnsureConnected(OwnerWindow owner, const char* caption);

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

  private:
    // The values only the kind stores, in the account's key.
    virtual void LoadKindValues(const CSettingsKey& key) = 0;
    // False when a value could not be written.
    virtual bool SaveKindValues(CSettingsKey& key) = 0;

    void LoadCommonValues(const CSettingsKey& key);
    bool SaveCommonValues(CSettingsKey& key);
    void LoadDialSettings(const CSettingsKey& key);
    bool SaveDialSettings(CSettingsKey& key);

    CUnreadableSecrets unreadableSecrets;
};

#endif
