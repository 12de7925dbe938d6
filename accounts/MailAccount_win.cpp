/*
 * Moves an account's settings between its fields and one registry key. Load and Save open the key,
 * hand it first to the common values, then to the values of the account's own kind, and close it
 * again. The common values end with the dial settings, which lie in the same key and not in a
 * subkey. POP3 and IMAP accounts share the server values; a MAPI account has its own. Each load
 * method has a save method beside it, and the two must agree on value names and types.
 */
#include "accounts/MailAccount.h"

#include "accounts/ImapAccount.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"

#include "accounts/SecretStore.h"
#include "settings/Registry.h"

BOOL CMailAccount::Load(HKEY parent, const char* subKey)
{
    HKEY key = OpenKey(parent, subKey, TRUE);
    // Without a key the fields keep what they held, as nothing has been read yet.
    if (key == nullptr)
        return FALSE;
    LoadCommonValues(key);
    // The object's class picks the override, not the MailSystemType just read, so the caller has
    // to create the right kind of account before loading it.
    LoadKindValues(key);
    RegCloseKey(key);
    return TRUE;
}

BOOL CMailAccount::Save(HKEY parent, const char* subKey)
{
    HKEY key = OpenKey(parent, subKey, TRUE);
    if (key == nullptr)
        return FALSE;
    SaveCommonValues(key);
    SaveKindValues(key);
    RegCloseKey(key);
    // TRUE tells that the key could be opened and every value was passed on for writing.
    return TRUE;
}

// Name comes first: the password's error line names the account.
void CMailAccount::LoadCommonValues(HKEY key)
{
    ReadText(key, "Name", Name);
    ReadText(key, "MailPath", MailPath);
    ReadText(key, "MailProgramParams", MailProgramParams);
    ReadText(key, "MailProgramDir", MailProgramDir);
    ReadText(key, "Profile", Profile);
    ReadSecretOrReport(key, "MailPassword", Name, MailPassword, sizeof MailPassword);
    ReadText(key, "MailServer", MailServer);
    ReadText(key, "LastInbox", LastInbox);
    ReadNumber(key, "MailSystemType", MailSystemType);
    // The unsigned comparison catches negative numbers too: a stored -1 becomes 4294967295, lies
    // above MailSystemImap and ends as 0.
    if (static_cast<std::uint32_t>(MailSystemType) > MailSystemImap)
        MailSystemType = 0;
    ReadNumber(key, "MailVendor", MailVendor);
    // Set ahead of the read, so that a read which leaves the field alone ends with the LAN
    // connection and not with an older choice.
    DialOption = DialLanConnection;
    ReadNumber(key, "DialOption", DialOption);
    // A stored -1 stands for no choice and is taken as the LAN connection as well.
    if (DialOption == -1)
        DialOption = DialLanConnection;
    ReadDword(key, "StayLoggedOn", StayLoggedOn);
    LoadDialSettings(key);
}

void CMailAccount::SaveCommonValues(HKEY key)
{
    WriteString(key, "Name", Name);
    WriteString(key, "MailPath", MailPath);
    WriteString(key, "MailProgramParams", MailProgramParams);
    WriteString(key, "MailProgramDir", MailProgramDir);
    WriteString(key, "Profile", Profile);
    WriteString(key, "LastInbox", LastInbox);
    // Pairs with ReadSecretOrReport in LoadCommonValues: changing the value name or the helper on
    // one side alone would leave the password unreadable for the other.
    WriteSecretOrReport(key, "MailPassword", Name, MailPassword);
    WriteString(key, "MailServer", MailServer);
    WriteNumber(key, "MailSystemType", MailSystemType);
    WriteNumber(key, "MailVendor", MailVendor);
    WriteNumber(key, "DialOption", DialOption);
    WriteDword(key, "StayLoggedOn", StayLoggedOn);
    SaveDialSettings(key);
}

// Runs at the end of LoadCommonValues, when Name is already filled for the password's error line.
// The key also holds the common and kind values, so a new name here must differ from all of those.
void CMailAccount::LoadDialSettings(HKEY key)
{
    CDialSettings& dial = dialSettings;
    ReadText(key, "RasUser", dial.RasUser);
    ReadSecretOrReport(key, "RasPassword", Name, dial.RasPassword, sizeof dial.RasPassword);
    ReadText(key, "RasDomain", dial.RasDomain);
    ReadText(key, "RasEntry", dial.RasEntry);
    ReadDword(key, "RedialWhenBusy", dial.RedialWhenBusy);
    ReadNumber(key, "RedialTries", dial.RedialTries);
    ReadNumber(key, "RedialMinutes", dial.RedialMinutes);
    ReadNumber(key, "RedialSeconds", dial.RedialSeconds);
    // Reset before the read, as DialOption is above, so that no earlier type lingers in a reused
    // object.
    dial.ConnectionType = 0;
    ReadNumber(key, "ConnectionType", dial.ConnectionType);
    ReadNumber(key, "StayConnectedPromptSecs", dial.StayConnectedPromptSecs);
    ReadNumber(key, "StayConnectedOption", dial.StayConnectedOption);
}

void CMailAccount::SaveDialSettings(HKEY key)
{
    const CDialSettings& dial = dialSettings;
    WriteString(key, "RasUser", dial.RasUser);
    WriteSecretOrReport(key, "RasPassword", Name, dial.RasPassword);
    WriteString(key, "RasDomain", dial.RasDomain);
    WriteString(key, "RasEntry", dial.RasEntry);
    WriteDword(key, "RedialWhenBusy", dial.RedialWhenBusy);
    WriteNumber(key, "RedialTries", dial.RedialTries);
    WriteNumber(key, "RedialMinutes", dial.RedialMinutes);
    WriteNumber(key, "RedialSeconds", dial.RedialSeconds);
    WriteNumber(key, "ConnectionType", dial.ConnectionType);
    WriteNumber(key, "StayConnectedPromptSecs", dial.StayConnectedPromptSecs);
    WriteNumber(key, "StayConnectedOption", dial.StayConnectedOption);
}

// Serves both POP3 and IMAP: a value added here, and in SaveServerValues, is stored for both
// kinds.
void CServerSettings::LoadServerValues(HKEY key)
{
    ReadNumber(key, "Port", Port);
    ReadNumber(key, "SMTPPort", SMTPPort);
    ReadText(key, "MailSendServer", MailSendServer);
    ReadText(key, "FriendlyUserName", FriendlyUserName);
    ReadText(key, "EMailAddress", EMailAddress);
}

void CServerSettings::SaveServerValues(HKEY key) const
{
    WriteNumber(key, "Port", Port);
    WriteNumber(key, "SMTPPort", SMTPPort);
    WriteString(key, "MailSendServer", MailSendServer);
    WriteString(key, "FriendlyUserName", FriendlyUserName);
    WriteString(key, "EMailAddress", EMailAddress);
}

void CPop3Account::LoadKindValues(HKEY key)
{
    LoadServerValues(key);
}

void CPop3Account::SaveKindValues(HKEY key)
{
    SaveServerValues(key);
}

void CImapAccount::LoadKindValues(HKEY key)
{
    LoadServerValues(key);
}

void CImapAccount::SaveKindValues(HKEY key)
{
    SaveServerValues(key);
}

void CMapiAccount::LoadKindValues(HKEY key)
{
    // MapiDLL has to be read before CMapiAccount::Initialise, which loads the library it names.
    ReadDword(key, "ClickMSNConnect", ClickMSNConnect);
    ReadDword(key, "ForceMAPIDownload", ForceMAPIDownload);
    ReadText(key, "MapiDLL", MapiDLL);
}

void CMapiAccount::SaveKindValues(HKEY key)
{
    WriteDword(key, "ClickMSNConnect", ClickMSNConnect);
    WriteDword(key, "ForceMAPIDownload", ForceMAPIDownload);
    WriteString(key, "MapiDLL", MapiDLL);
}
