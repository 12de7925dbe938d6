/*
 * Holds what the account kinds share: the vendor table, the set-up of a new account, the default
 * answers of the virtual operations, and the loading and saving of common values. Load and Save
 * handle the common values, dial settings included, and then call the kind's own LoadKindValues or
 * SaveKindValues. Set-up reaches the mail program importer and the property sheet through two
 * replaceable pointers, and works without either.
 */
#include "accounts/MailAccount.h"

#include "settings/SettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

// The position in the table is the number stored as MailVendor: 5 is Eudora. Inserting or
// reordering entries would make stored accounts name another program.
const CMailVendor g_mailVendors[kMailVendorCount + 1] = {
    {"Windows Messaging", MailSystemMapi},
    {"Outlook", MailSystemMapi},
    {"Outlook Express", MailSystemPop3},
    {"MS Exchange", MailSystemMapi},
    {"MS Internet Mail & News", MailSystemPop3},
    {"Eudora", MailSystemPop3},
    {"Pegasus", MailSystemPop3},
    {"Netscape", MailSystemPop3},
    {"MAPI", MailSystemMapi},
    {"POP3", MailSystemPop3},
    {"IMAP", MailSystemImap},
    {nullptr, -1},
};

// MailVendor comes from the registry and may hold any number.
const char* VendorName(std::int32_t vendor)
{
    // Index 11 is the terminator, whose name is null; refusing it here keeps a null out of the
    // callers' formatted text.
    if (vendor < 0 || vendor >= kMailVendorCount)
        return "Unknown";
    return g_mailVendors[vendor].name;
}

namespace
{

CMailProgramSettings* g_mailProgramSettings = nullptr;
AccountPropertiesSheet g_propertiesSheet = nullptr;

} // namespace

CMailProgramSettings* SetMailProgramSettings(CMailProgramSettings* settings)
{
    CMailProgramSettings* const previous = g_mailProgramSettings;
    g_mailProgramSettings = settings;
    return previous;
}

AccountPropertiesSheet SetAccountPropertiesSheet(AccountPropertiesSheet sheet)
{
    const AccountPropertiesSheet previous = g_propertiesSheet;
    g_propertiesSheet = sheet;
    return previous;
}

int CMailAccount::SetUpNew(OwnerWindow owner)
{
    // The longest vendor name gives "MS Internet Mail & News Mail Account", 36 characters, which
    // fits the 61 bytes of Name.
    std::snprintf(Name, sizeof Name, "%s Mail Account", VendorName(MailVendor));
    CMailProgramSettings* const programs = g_mailProgramSettings;
    // The tests run in this order, so the user is asked only about a program that is installed.
    if (programs != nullptr && programs->IsInstalled(MailVendor) &&
        programs->ConfirmUse(owner, VendorName(MailVendor)))
    {
        programs->Import(owner, *this, MailVendor);
        // The option is derived from the connection type as it stands after the import: nonzero
        // gives DialBeforeChecking, 0 gives DialLanConnection. SetDialOption then also brings any
        // nonzero type to 1.
        SetDialOption(dialSettings.ConnectionType != 0 ? DialBeforeChecking : DialLanConnection);
    }
    // The sheet comes last so that it shows the name and the imported values. When it returns 0,
    // those values are still in the account; nothing here takes them back.
    return EditProperties(owner);
}

int CMailAccount::EditProperties(OwnerWindow owner)
{
    return g_propertiesSheet != nullptr ? g_propertiesSheet(owner, *this) : 0;
}

void CMailAccount::Load(const CSettingsKey& key)
{
    LoadCommonValues(key);
    LoadKindValues(key);
}

int CMailAccount::Save(CSettingsKey& key)
{
    // The common result is kept in a variable so that the kind's values are written even when a
    // common one failed. With both calls joined by &&, the first failure would skip the second.
    const bool common = SaveCommonValues(key);
    return SaveKindValues(key) && common;
}

int CMailAccount::Initialise()
{
    return 0;
}

int CMailAccount::Shutdown()
{
    return 0;
}

CMailbox* CMailAccount::OpenMailbox(OwnerWindow owner, int localCheck)
{
    return nullptr;
}

CMailbox* CMailAccount::OpenMailboxForCommand(OwnerWindow owner, int flag)
{
    // The call is virtual, so a kind that overrides only OpenMailbox serves commands with it too.
    return OpenMailbox(owner, flag);
}

void CMailAccount::CloseMailbox() {}

void CMailAccount::Disconnect() {}

int CMailAccount::SendMail(OwnerWindow owner, const char* recipients, const char* subject, const char* body,
                           int quiet)
{
    return 0;
}

CDialSettings* CMailAccount::GetDialSettings()
{
    // Points into the account itself: changes made through it take effect at once, and it is valid
    // only as long as the account. Setting ConnectionType this way leaves DialOption as it was.
    return &dialSettings;
}

void CMailAccount::SetDialOption(std::int32_t option)
{
    DialOption = option;
    // Only DialLanConnection (3) gives 0; options 0, 1 and 2 give 1, and so would an unknown
    // number.
    dialSettings.ConnectionType = option == DialLanConnection ? 0 : 1;
}

// Name comes first: the password's error line names the account.
void CMailAccount::LoadCommonValues(const CSettingsKey& key)
{
    ReadText(key, "Name", Name);
    ReadText(key, "MailPath", MailPath);
    ReadText(key, "MailProgramParams", MailProgramParams);
    ReadText(key, "MailProgramDir", MailProgramDir);
    ReadText(key, "Profile", Profile);
    ReadSecretOrReport(key, "MailPassword", Name, MailPassword, sizeof MailPassword, unreadableSecrets);
    ReadText(key, "MailServer", MailServer);
    ReadText(key, "LastInbox", LastInbox);
    ReadNumber(key, "MailSystemType", MailSystemType);
    // The cast makes negative numbers large, so one comparison catches both ends: -1 becomes
    // 4294967295 and ends as 0, as does 4, while 0 to 3 stay.
    if (static_cast<std::uint32_t>(MailSystemType) > MailSystemImap)
        MailSystemType = 0;
    ReadNumber(key, "MailVendor", MailVendor);
    // Set before the read, so a missing value means a LAN connection, not what the field held
    // earlier. A stored -1 means the same.
    DialOption = DialLanConnection;
    ReadNumber(key, "DialOption", DialOption);
    if (DialOption == -1)
        DialOption = DialLanConnection;
    ReadDword(key, "StayLoggedOn", StayLoggedOn);
    LoadDialSettings(key);
}

// A braced list is evaluated from left to right, and every value is written
// even after a failure.
bool CMailAccount::SaveCommonValues(CSettingsKey& key)
{
    const bool written[] = {
        WriteString(key, "Name", Name),
        WriteString(key, "MailPath", MailPath),
        WriteString(key, "MailProgramParams", MailProgramParams),
        WriteString(key, "MailProgramDir", MailProgramDir),
        WriteString(key, "Profile", Profile),
        WriteString(key, "LastInbox", LastInbox),
        WriteSecretOrReport(key, "MailPassword", Name, MailPassword, unreadableSecrets),
        WriteString(key, "MailServer", MailServer),
        WriteNumber(key, "MailSystemType", MailSystemType),
        WriteNumber(key, "MailVendor", MailVendor),
        WriteNumber(key, "DialOption", DialOption),
        WriteDword(key, "StayLoggedOn", StayLoggedOn),
        SaveDialSettings(key),
    };
    // One false makes the whole save fail. The last element already sums up the dial settings, so
    // a failure there counts as well.
    return std::all_of(std::begin(written), std::end(written), [](bool ok) { return ok; });
}

void CMailAccount::LoadDialSettings(const CSettingsKey& key)
{
    CDialSettings& dial = dialSettings;
    ReadText(key, "RasUser", dial.RasUser);
    // Name is used for the error line, so this has to run after the common values have loaded it,
    // as LoadCommonValues does by calling it last.
    ReadSecretOrReport(key, "RasPassword", Name, dial.RasPassword, sizeof dial.RasPassword,
                       unreadableSecrets);
    ReadText(key, "RasDomain", dial.RasDomain);
    ReadText(key, "RasEntry", dial.RasEntry);
    ReadDword(key, "RedialWhenBusy", dial.RedialWhenBusy);
    // The redial numbers are kept as stored, without a range check; the limits are applied when
    // dialling. A stored 75 for RedialSeconds stays 75 here and counts as 59 in the pause.
    ReadNumber(key, "RedialTries", dial.RedialTries);
    ReadNumber(key, "RedialMinutes", dial.RedialMinutes);
    ReadNumber(key, "RedialSeconds", dial.RedialSeconds);
    // As with DialOption, a missing value gives the LAN setting, while the other dial fields keep
    // what they held.
    dial.ConnectionType = 0;
    ReadNumber(key, "ConnectionType", dial.ConnectionType);
    ReadNumber(key, "StayConnectedPromptSecs", dial.StayConnectedPromptSecs);
    ReadNumber(key, "StayConnectedOption", dial.StayConnectedOption);
}

bool CMailAccount::SaveDialSettings(CSettingsKey& key)
{
    const CDialSettings& dial = dialSettings;
    // The value names have to match those in LoadDialSettings, or a saved setting would not be
    // found at the next load.
    const bool written[] = {
        WriteString(key, "RasUser", dial.RasUser),
        WriteSecretOrReport(key, "RasPassword", Name, dial.RasPassword, unreadableSecrets),
        WriteString(key, "RasDomain", dial.RasDomain),
        WriteString(key, "RasEntry", dial.RasEntry),
        WriteDword(key, "RedialWhenBusy", dial.RedialWhenBusy),
        WriteNumber(key, "RedialTries", dial.RedialTries),
        WriteNumber(key, "RedialMinutes", dial.RedialMinutes),
        WriteNumber(key, "RedialSeconds", dial.RedialSeconds),
        WriteNumber(key, "ConnectionType", dial.ConnectionType),
        WriteNumber(key, "StayConnectedPromptSecs", dial.StayConnectedPromptSecs),
        WriteNumber(key, "StayConnectedOption", dial.StayConnectedOption),
    };
    return std::all_of(std::begin(written), std::end(written), [](bool ok) { return ok; });
}
