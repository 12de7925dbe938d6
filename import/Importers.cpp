/*
 * Copies the settings of other mail programs into an account, reading the registry and, for some,
 * an ini or preferences file. Constructors bind the account and, for POP3 programs, set the usual
 * ports; Import then does the work through the CMailImporter helpers: TakeCommandOf for the
 * program and its parameters, ReadImportedText for values, DetectDefaultConnection for dial-up. A
 * registry value that is missing leaves the field as it was, so order matters where a default is
 * written first and a read may replace it.
 */
#include "import/Importers.h"

#include "accounts/MapiAccount.h"
#include "accounts/ServerSettings.h"
#include "base/TextHelpers.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

constexpr char kNetscapeKey[] = "SOFTWARE\\Netscape\\Netscape Navigator";

// Ports come from another program's registry and may hold any number.
void ReadPort(const CSettingsKey& key, const char* name, std::int32_t& port)
{
    constexpr std::uint32_t kHighestPort = 65535;
    std::uint32_t value = 0;
    // port keeps its earlier value when the entry is missing, 0 or above 65535, so the
    // constructor's default survives: 2525 is taken, 70000 is not. The limit also keeps the
    // conversion to a signed number in range.
    if (ReadDword(key, name, value) && value != 0 && value <= kHighestPort)
        port = static_cast<std::int32_t>(value);
}

// The size comes from the array type, so field must be a real array and not a pointer. Unlike a
// registry read, a missing entry gives an empty text and so clears field.
template <std::size_t N>
void ReadIni(CImportPlatform& platform, const char* path, const char* section, const char* entry,
             char (&field)[N])
{
    platform.ReadIniString(path, section, entry, field, N);
}

// "user@host": the user before the first at sign, the host after it.
void SplitPopAccount(const char* popAccount, CMailAccount& account)
{
    const char* at = std::strchr(popAccount, '@');
    // Without an at sign neither field changes. Only the first one splits: a@b@c gives user a and
    // host b@c.
    if (at == nullptr)
        return;
    const std::string user(popAccount, at);
    CopyText(account.Profile, user.c_str(), sizeof account.Profile);
    CopyText(account.MailServer, at + 1, sizeof account.MailServer);
}

} // namespace

CMapiImporter::CMapiImporter(CImportPlatform& host, OwnerWindow ownerWindow, CMapiAccount& target)
    : CMailImporter(host, ownerWindow, target), mapi(target)
{
}

void CMapiImporter::Import()
{
    ImportMapiSettings();
}

void CMapiImporter::ImportMapiSettings()
{
    CDialSettings& dial = *account.GetDialSettings();
    DetectDefaultConnection(dial, nullptr);
    // Needs the connection detected first, since ConnectionType decides it: dial-up turns the
    // forced download on, anything else turns it off. On Windows NT a null name leaves
    // ConnectionType as the account had it, and that value counts here.
    mapi.ForceMAPIDownload = dial.ConnectionType != 0 ? 1 : 0;
    const char* profiles =
        platform.IsWindowsNt()
            ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles"
            : "SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\Profiles";
    ReadImportedText(platform, CurrentUserRoot, profiles, "DefaultProfile", account.Profile,
                     sizeof account.Profile);
}

void CExchangeImporter::Import()
{
    TakeCommandOf(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Exchange\\shell\\open\\command");
    ImportMapiSettings();
}

// Outlook's parameters open a message, not the program.
void COutlookImporter::Import()
{
    // The parameters are cleared only when a command was taken; otherwise those already in the
    // account stay.
    if (TakeCommandOf(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Microsoft Outlook\\shell\\open\\command"))
        account.MailProgramParams[0] = '\0';
    ImportMapiSettings();
}

CPop3Importer::CPop3Importer(CImportPlatform& host, OwnerWindow ownerWindow, CMailAccount& target,
                             CServerSettings& targetServer)
    : CMailImporter(host, ownerWindow, target), server(targetServer)
{
    // The other programs stored plain connections; an account the user set up
    // for implicit TLS keeps its TLS port rather than take a plain one.
    if (server.MailServerSecurity != TlsImplicit)
        server.Port = 110;
    server.SMTPPort = 25;
}

void CPop3Importer::Import()
{
    // The derived importers here replace this without calling it, so each has to call
    // DetectDefaultConnection itself.
    DetectDefaultConnection(*account.GetDialSettings(), nullptr);
}

void CInternetMailImporter::Import()
{
    TakeCommandOf(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Internet Mail and News\\shell\\open\\command");
    constexpr char kMailKey[] = "SOFTWARE\\Microsoft\\Internet Mail and News\\Mail";
    if (const std::unique_ptr<CSettingsKey> mail = platform.OpenKey(CurrentUserRoot, kMailKey))
    {
        ReadImportedText(*mail, "Default POP3 Server", account.MailServer);
        ReadImportedText(*mail, "Default SMTP Server", server.MailSendServer);
        ReadImportedText(*mail, "Sender EMail", server.EMailAddress);
        // Empty and not null when the value is missing: on Windows 95 and 98
        // DetectDefaultConnection then clears RasEntry instead of looking up the default profile.
        char entry[257] = {};
        ReadImportedText(*mail, "RAS Phonebook Entry", entry);
        DetectDefaultConnection(*account.GetDialSettings(), entry);
    }
    // Without a server name the path would name the POP3 key itself.
    if (account.MailServer[0] == '\0')
        return;
    // The user name is stored per server: for the server "pop" the key ends in \Mail\POP3\pop, so
    // MailServer must be read first. A name already in the account is used when the registry gave
    // none.
    const std::string pop3Key = std::string(kMailKey) + "\\POP3\\" + account.MailServer;
    ReadImportedText(platform, CurrentUserRoot, pop3Key.c_str(), "Account", account.Profile,
                     sizeof account.Profile);
}

void COutlookExpressImporter::Import()
{
    char command[260];
    bool found = false;
    // The fallback is tried only when this key does not open; a key that opens without a default
    // value leaves found false and the program unchanged.
    if (const std::unique_ptr<CSettingsKey> key = platform.OpenKey(
            LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Outlook Express\\shell\\open\\command"))
        found = ReadImportedText(*key, "", command);
    else
        found = ReadImportedText(platform, LocalMachineRoot, "SOFTWARE\\Microsoft", "Exchange", command,
                                 sizeof command);
    if (found)
        SplitCommandLine(command, account);

    constexpr char kManagerKey[] = "Software\\Microsoft\\Internet Account Manager";
    char name[20];
    // The value names the subkey of Accounts that holds the settings: "00000001" leads to
    // \Accounts\00000001. Without it there is no account to read, and only the program taken above
    // stays.
    if (!ReadImportedText(platform, CurrentUserRoot, kManagerKey, "Default Mail Account", name, sizeof name))
        return;
    const std::string path = std::string(kManagerKey) + "\\Accounts\\" + name;
    if (const std::unique_ptr<CSettingsKey> key = platform.OpenKey(CurrentUserRoot, path.c_str()))
        ImportAccount(*key);
}

void COutlookExpressImporter::ImportAccount(const CSettingsKey& key)
{
    ReadImportedText(key, "POP3 Server", account.MailServer);
    ReadImportedText(key, "SMTP Server", server.MailSendServer);
    ReadImportedText(key, "SMTP EMail Address", server.EMailAddress);
    ReadImportedText(key, "POP3 User Name", account.Profile);
    ReadImportedText(key, "SMTP Display Name", server.FriendlyUserName);
    ReadPort(key, "SMTP Port", server.SMTPPort);
    // Repeats the constructor's exception, which a stored plain port would otherwise undo.
    if (server.MailServerSecurity != TlsImplicit)
        ReadPort(key, "POP3 Port", server.Port);
    char connection[257] = {};
    ReadImportedText(key, "Connectoid", connection);
    DetectDefaultConnection(*account.GetDialSettings(), connection);
}

void CEudoraImporter::Import()
{
    TakeCommandOf(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Eudora\\shell\\open\\command");
    char current[260];
    if (!ReadImportedText(platform, CurrentUserRoot, "Software\\Qualcomm\\Eudora\\CommandLine", "Current",
                          current, sizeof current))
        return;
    char path[260];
    // The ini file is taken from the last word of the command line: C:\Eudora\Eudora.exe
    // C:\Eudora\eudora.ini gives C:\Eudora\eudora.ini.
    CopyText(path, LastCommandWord(current).c_str(), sizeof path);
    // path is both input and output: the first guess stays when the file opens, else the user's
    // choice replaces it. Cancelling leaves the ini settings unread, while the program taken at
    // the start stays.
    if (LocateIniFile(path, sizeof path, "Could not find the Eudora ini file.  Please specify its location.",
                      "Locate Eudora ini file"))
        ImportIniFile(path);
}

void CEudoraImporter::ImportIniFile(const char* path)
{
    constexpr char kSettings[] = "Settings";
    char popAccount[200];
    ReadIni(platform, path, kSettings, "POPAccount", popAccount);
    SplitPopAccount(popAccount, account);
    ReadIni(platform, path, kSettings, "SMTPServer", server.MailSendServer);
    ReadIni(platform, path, kSettings, "ReturnAddress", server.EMailAddress);
    ReadIni(platform, path, kSettings, "RealName", server.FriendlyUserName);
    char autoConnection[200];
    ReadIni(platform, path, kSettings, "AutoConnection", autoConnection);
    CDialSettings& dial = *account.GetDialSettings();
    // Only the first character counts: "1" asks for a named connection, while "0" or a missing
    // entry, which reads as empty, asks for the default one.
    if (autoConnection[0] != '1')
    {
        DetectDefaultConnection(dial, nullptr);
        return;
    }
    char connection[200];
    ReadIni(platform, path, kSettings, "AutoConnectionName", connection);
    DetectDefaultConnection(dial, connection);
    // Comes after DetectDefaultConnection, which may write RasUser too, so the ini file's user
    // name replaces that of the phone-book entry.
    ReadIni(platform, path, kSettings, "AutoConnectionUsername", dial.RasUser);
}

void CPegasusImporter::Import()
{
    TakeCommandOf(CurrentUserRoot, "Software\\Pegasus Mail\\Command");
    char baseDir[260];
    if (!ReadImportedText(platform, CurrentUserRoot, "Software\\Pegasus Mail\\BaseDir", "", baseDir,
                          sizeof baseDir))
        return;
    char path[260];
    CopyText(path, (std::string(baseDir) + "\\Mail\\Pmail.ini").c_str(), sizeof path);
    if (!LocateIniFile(
            path, sizeof path,
            "Could not find the Pegasus ini file (usually called Pmail.ini).  Please specify its location.",
            "Locate Pegasus ini file"))
        return;
    constexpr char kTcpIp[] = "Pegasus Mail for Windows - built-in TCP/IP Mail";
    ReadIni(platform, path, kTcpIp, "Host where POP3 mail account is located", account.MailServer);
    ReadIni(platform, path, kTcpIp, "POP3 mail account (username on host)", account.Profile);
    ReadIni(platform, path, kTcpIp, "SMTP relay host for outgoing mail", server.MailSendServer);
    ReadIni(platform, path, kTcpIp, "Alternative From: field for message", server.EMailAddress);
    ReadIni(platform, path, "General", "Personal name", server.FriendlyUserName);
    DetectDefaultConnection(*account.GetDialSettings(), nullptr);
}

CNetscapeImporter::CNetscapeImporter(CImportPlatform& host, OwnerWindow ownerWindow, CMailAccount& target,
                                     CServerSettings& targetServer, const char* chosenVersion)
    : CPop3Importer(host, ownerWindow, target, targetServer), version(chosenVersion)
{
}

void CNetscapeImporter::TakeNetscapeProgram(const std::string& path)
{
    CopyText(account.MailPath, path.c_str(), sizeof account.MailPath);
    CopyText(account.MailProgramParams, "-mail", sizeof account.MailProgramParams);
}

void CNetscape4Importer::Import()
{
    // Comes before the early return below, so the connection is looked up even when no Netscape
    // user is found.
    DetectDefaultConnection(*account.GetDialSettings(), nullptr);
    const std::string navigator = kNetscapeKey;
    char directory[260];
    if (ReadImportedText(platform, LocalMachineRoot, (navigator + "\\" + version + "\\Main").c_str(),
                         "Install Directory", directory, sizeof directory))
    {
        TakeNetscapeProgram(std::string(directory) + "\\Program\\netscape.exe");
    }
    char user[100];
    char dirRoot[260];
    // CurrentUser names the subkey of Users whose DirRoot is the profile directory. The second
    // read needs user, and || keeps it from running when the first one failed.
    if (!ReadImportedText(platform, LocalMachineRoot, (navigator + "\\Users").c_str(), "CurrentUser", user,
                          sizeof user) ||
        !ReadImportedText(platform, LocalMachineRoot, (navigator + "\\Users\\" + user).c_str(), "DirRoot",
                          dirRoot, sizeof dirRoot))
        return;
    // Written before the preferences are read, so "mail" remains where prefs.js names no server.
    CopyText(account.MailServer, "mail", sizeof account.MailServer);
    CopyText(server.MailSendServer, "mail", sizeof server.MailSendServer);
    ImportPreferences(std::string(dirRoot) + "\\prefs.js");
}

void CNetscape4Importer::ImportPreferences(const std::string& path)
{
    // Pairs a preference name with its destination. size travels along because field is only a
    // pointer here, and sizeof would give the pointer's size.
    struct CPreference
    {
        const char* key;
        char* field;
        std::size_t size;
    };
    const CPreference preferences[] = {
        {"network.hosts.pop_server", account.MailServer, sizeof account.MailServer},
        {"network.hosts.smtp_server", server.MailSendServer, sizeof server.MailSendServer},
        {"mail.pop_name", account.Profile, sizeof account.Profile},
        {"mail.identity.useremail", server.EMailAddress, sizeof server.EMailAddress},
        {"mail.identity.username", server.FriendlyUserName, sizeof server.FriendlyUserName},
    };
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return;
    char line[300];
    std::string value;
    while (std::fgets(line, sizeof line, file) != nullptr)
    {
        for (const CPreference& preference : preferences)
        {
            if (ReadPrefValue(line, preference.key, value))
            {
                CopyText(preference.field, value.c_str(), static_cast<unsigned>(preference.size));
                break;
            }
        }
    }
    std::fclose(file);
}

void CNetscape3Importer::Import()
{
    DetectDefaultConnection(*account.GetDialSettings(), nullptr);
    const std::string navigator = kNetscapeKey;
    char directory[260];
    // Unlike those of version 4, these settings sit under the current user and directly below the
    // Navigator key, with no version in the path.
    if (ReadImportedText(platform, CurrentUserRoot, (navigator + "\\Main").c_str(), "Install Directory",
                         directory, sizeof directory))
    {
        TakeNetscapeProgram(std::string(directory) + "\\netscape.exe");
    }
    // The keys are opened one by one, and one that does not open leaves only its own fields
    // unchanged.
    if (const std::unique_ptr<CSettingsKey> services =
            platform.OpenKey(CurrentUserRoot, (navigator + "\\Services").c_str()))
    {
        ReadImportedText(*services, "POP_Server", account.MailServer);
        ReadImportedText(*services, "SMTP_Server", server.MailSendServer);
    }
    if (const std::unique_ptr<CSettingsKey> user =
            platform.OpenKey(CurrentUserRoot, (navigator + "\\User").c_str()))
    {
        ReadImportedText(*user, "User_Addr", server.EMailAddress);
        ReadImportedText(*user, "User_Name", server.FriendlyUserName);
    }
    ReadImportedText(platform, CurrentUserRoot, (navigator + "\\Mail").c_str(), "POP Name", account.Profile,
                     sizeof account.Profile);
}
