/*
 * Checks how settings of other mail programs are turned into accounts, with a fake platform
 * standing in for registry, phone book, message boxes and file dialog. A test seeds that platform,
 * and where needed writes an ini or preferences file, before it runs an importer, since the
 * importer reads them during the call. It then compares the account's fields and the texts
 * collected in platform.shown. The tests climb from the parsing helpers through dial-up detection
 * and the importers to the choice by vendor number, the search for installed programs and the
 * setup of a new account.
 */
#include "accounts/ImapAccount.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"
#include "base/TextHelpers.h"
#include "import/Detection.h"
#include "import/Importers.h"
#include "tests/core/FakeImportPlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <unistd.h>

using testing::ElementsAre;

namespace
{

// The start of an importer's message as platform.shown records it, for example "Set Defaults:
// Unrecognized Netscape version".
constexpr char kSetDefaults[] = "Set Defaults: ";

// A file name of this test's own in the shared temporary folder.
std::string OwnName(const char* name)
{
    // GoogleTest returns null here when no test is running, so OwnName may be called from a test
    // body or SetUp but not from a static initialiser.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name keep tests apart, and the process id keeps parallel runs apart. A name
    // looks like "EudoraTest.ReadsTheSettingsSection.4711.eudora.ini".
    return std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(getpid()) + "." +
           name;
}

// What an importer of a POP3 program fills, compared in one go so that a
// failure shows every field.
struct CImported
{
    // Expected values are written in braces in this order. As the fields are all strings, a
    // swapped pair would still compile and merely compare wrongly.
    std::string mailPath, params, server, profile, sendServer, address, name;
    bool operator==(const CImported& other) const
    {
        // A field added to the struct has to be added here too, or differences in it would go
        // unnoticed.
        return std::tie(mailPath, params, server, profile, sendServer, address, name) ==
               std::tie(other.mailPath, other.params, other.server, other.profile, other.sendServer,
                        other.address, other.name);
    }
    // GoogleTest finds this by argument lookup and prints both sides with it when EXPECT_EQ fails.
    friend std::ostream& operator<<(std::ostream& out, const CImported& i)
    {
        return out << "{" << i.mailPath << "|" << i.params << "|" << i.server << "|" << i.profile << "|"
                   << i.sendServer << "|" << i.address << "|" << i.name << "}";
    }
};

// Lists the account's fields in the declaration order of CImported, converting each character
// array to a string so that the comparison is by content.
CImported Imported(const CPop3Account& account)
{
    return {account.MailPath,       account.MailProgramParams, account.MailServer,      account.Profile,
            account.MailSendServer, account.EMailAddress,      account.FriendlyUserName};
}

// Builds a phone book entry. The tests store it in platform.phoneBook under the entry's name,
// where dial-up detection looks it up.
CDialEntryCredentials Credentials(const char* user, const char* password, const char* domain)
{
    CDialEntryCredentials credentials;
    CopyText(credentials.user, user, sizeof credentials.user);
    CopyText(credentials.password, password, sizeof credentials.password);
    CopyText(credentials.domain, domain, sizeof credentials.domain);
    return credentials;
}

} // namespace

// An unquoted path ends at the first blank, even inside "C:\Program Files"; a quoted one ends at
// its closing quote, whether or not a blank follows. Up to two blanks before the parameters are
// dropped: "x.exe   three" has three, so one stays in " three".
TEST(SplitCommandLineTest, SplitsTheProgramFromItsParameters)
{
    // With nothing after the path the outcome depends on the quotes. A closed quote empties the
    // parameters, while a path without blank, an unclosed quote or an empty command leaves them as
    // they were.
    const struct
    {
        const char* command;
        const char* path;
        const char* params;
    } cases[] = {
        {"\"C:\\Program Files\\Mail\\mail.exe\" /mailurl:%1", "C:\\Program Files\\Mail\\mail.exe",
         "/mailurl:%1"},
        {"C:\\EUDORA\\EUDORA.EXE", "C:\\EUDORA\\EUDORA.EXE", "previous"},
        {"C:\\Program Files\\x.exe", "C:\\Program", "Files\\x.exe"},
        {"\"C:\\a b\\x.exe\"", "C:\\a b\\x.exe", ""},
        {"\"C:\\a b\\x.exe\"-mail", "C:\\a b\\x.exe", "-mail"},
        {"\"C:\\never closed", "C:\\never closed", "previous"},
        {"", "", "previous"},
        {"x.exe  two blanks", "x.exe", "two blanks"},
        {"x.exe   three", "x.exe", " three"},
    };
    for (const auto& c : cases)
    {
        CPop3Account account;
        // The old value tells parameters that were left alone from parameters that were set to
        // empty text.
        CopyText(account.MailProgramParams, "previous", sizeof account.MailProgramParams);
        SplitCommandLine(c.command, account);
        EXPECT_STREQ(account.MailPath, c.path) << c.command;
        EXPECT_STREQ(account.MailProgramParams, c.params) << c.command;
    }
}

// The limit applies to the command as a whole, before it is split, so a longer path leaves less
// room for parameters.
TEST(SplitCommandLineTest, TakesOnlyTheFirst259CharactersAndCutsToTheFields)
{
    CPop3Account account;
    const std::string path(300, 'p');
    SplitCommandLine(path.c_str(), account);
    EXPECT_EQ(std::string(account.MailPath), std::string(259, 'p'));

    const std::string command = "x.exe " + std::string(300, 'a');
    SplitCommandLine(command.c_str(), account);
    // "x.exe " uses 6 of the 259 characters, which leaves 253 for the parameters.
    EXPECT_EQ(std::string(account.MailProgramParams), std::string(259 - 6, 'a'));
}

// A value counts as found when the line holds the quoted preference name and a second, closed pair
// of quotes. Empty quotes are a value; a bare number such as 5 is not, and neither is text whose
// quote never closes.
TEST(ReadPrefValueTest, TakesTheSecondQuotedText)
{
    const struct
    {
        const char* line;
        bool found;
        const char* value;
    } cases[] = {
        {"user_pref(\"network.hosts.pop_server\", \"pop.example.org\");", true, "pop.example.org"},
        {"user_pref(\"network.hosts.pop_server\",\"\");", true, ""},
        {"user_pref(\"network.hosts.pop_server\", 5);", false, ""},
        {"user_pref(\"network.hosts.pop_server\", \"unclosed);", false, ""},
        {"user_pref(\"mail.pop_name\", \"x\");", false, ""},
        {"network.hosts.pop_server", false, ""},
    };
    for (const auto& c : cases)
    {
        // Starting from "unset" proves that an empty value was really stored in the second case.
        std::string value = "unset";
        EXPECT_EQ(ReadPrefValue(c.line, "network.hosts.pop_server", value), c.found) << c.line;
        // After a failed read the content of value is left open, so callers must go by the result
        // and not by the text.
        if (c.found)
        {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

// Trailing blanks and tabs are skipped, and the quotes around the last word are taken off, so a
// quoted path with blanks comes back whole. A command of one word yields that word, and an empty
// command yields empty text.
TEST(LastCommandWordTest, IsTheLastWordOutsideQuotes)
{
    const struct
    {
        const char* command;
        const char* word;
    } cases[] = {
        {"C:\\EUDORA\\EUDORA.EXE C:\\EUDORA\\EUDORA.INI", "C:\\EUDORA\\EUDORA.INI"},
        {"C:\\EUDORA\\EUDORA.EXE C:\\EUDORA\\EUDORA.INI   \t", "C:\\EUDORA\\EUDORA.INI"},
        {"\"C:\\Program Files\\Eudora\\Eudora.exe\" \"C:\\My Mail\\eudora.ini\"", "C:\\My Mail\\eudora.ini"},
        {"eudora.exe", "eudora.exe"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastCommandWord(c.command), c.word) << c.command;
}

// The importer that only detects the connection, on a POP3 account.
class ConnectionTest : public testing::Test
{
  protected:
    // The importer lives for this one call; what it finds stays in account, so a second Detect in
    // a test starts from the results of the first. A null name means that none was given, which on
    // Windows 95 differs from an empty one.
    void Detect(const char* name)
    {
        CPop3Importer importer(platform, nullptr, account, account);
        importer.DetectDefaultConnection(account.dialSettings, name);
    }

    // Tests that leave windowsNt alone expect the behaviour of Windows NT; those for Windows 95
    // clear it first.
    CFakeImportPlatform platform;
    CPop3Account account;
};

// Below the current user's root. The MAPI and auto-detect tests further down use it as well to
// make a connection look like dial-up.
constexpr char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Autodial, a default profile and a matching phone book entry are all present, which on Windows 95
// would give a dial-up account. The untouched settings therefore show that on NT these sources are
// not used when no name is given.
TEST_F(ConnectionTest, OnNtWithoutANameNothingChanges)
{
    platform.SetDword(CurrentUserRoot, kInternetSettings, "EnableAutodial", 1);
    platform.SetText(CurrentUserRoot, "RemoteAccess", "InternetProfile", "Provider");
    platform.phoneBook["Provider"] = Credentials("u", "p", "d");
    Detect(nullptr);
    Detect("");
    EXPECT_STREQ(account.dialSettings.RasEntry, "");
    EXPECT_EQ(account.dialSettings.ConnectionType, 0);
}

// Selecting the entry copies user, password and domain from the phone book and marks the
// connection as dial-up, which is type 1.
TEST_F(ConnectionTest, OnNtTheNamedEntryGivesItsCredentials)
{
    platform.phoneBook["Office"] = Credentials("dialer", "secret", "CORP");
    Detect("Office");
    EXPECT_STREQ(account.dialSettings.RasEntry, "Office");
    EXPECT_STREQ(account.dialSettings.RasUser, "dialer");
    EXPECT_STREQ(account.dialSettings.RasPassword, "secret");
    EXPECT_STREQ(account.dialSettings.RasDomain, "CORP");
    EXPECT_EQ(account.dialSettings.ConnectionType, 1);
}

// Selection fails in two ways here: "Unknown" is not in the phone book, and "Office" is there but
// the dial component is missing. Both end as type 0 with no user name.
TEST_F(ConnectionTest, AnEntryTheComponentCannotSelectMeansALan)
{
    const struct
    {
        const char* name;
        bool component;
    } cases[] = {{"Unknown", true}, {"Office", false}};
    for (const auto& c : cases)
    {
        platform.phoneBook["Office"] = Credentials("dialer", "secret", "CORP");
        platform.dialComponent = c.component;
        // Starts as dial-up, so the 0 expected below must have been written by the detection.
        account.dialSettings.ConnectionType = 1;
        Detect(c.name);
        EXPECT_EQ(account.dialSettings.ConnectionType, 0) << c.name;
        EXPECT_STREQ(account.dialSettings.RasUser, "") << c.name;
    }
}

// With no InternetProfile stored there is no entry to name, yet the autodial flag is enough for
// type 1.
TEST_F(ConnectionTest, OnWindows95AutodialAloneMakesADialUpAccountWithoutEntry)
{
    platform.windowsNt = false;
    platform.SetDword(CurrentUserRoot, kInternetSettings, "EnableAutodial", 1);
    Detect(nullptr);
    EXPECT_EQ(account.dialSettings.ConnectionType, 1);
    EXPECT_STREQ(account.dialSettings.RasEntry, "");
}

// 0x0101 ends in the byte 01 and means dial-up. 0x0100 ends in 00 and means a LAN, although the
// whole number is not zero.
TEST_F(ConnectionTest, OnWindows95OnlyTheLowestByteOfAutodialCounts)
{
    platform.windowsNt = false;
    platform.SetDword(CurrentUserRoot, kInternetSettings, "EnableAutodial", 0x0101);
    Detect(nullptr);
    EXPECT_EQ(account.dialSettings.ConnectionType, 1);
    // The account still has type 1 from the first half, so this also checks that detection resets
    // it.
    platform.SetDword(CurrentUserRoot, kInternetSettings, "EnableAutodial", 0x0100);
    Detect(nullptr);
    EXPECT_EQ(account.dialSettings.ConnectionType, 0);
}

// The profile name in the registry stands in for the missing argument and is then looked up like a
// named entry, credentials included.
TEST_F(ConnectionTest, OnWindows95TheInternetProfileIsTheDefaultEntry)
{
    platform.windowsNt = false;
    platform.SetText(CurrentUserRoot, "RemoteAccess", "InternetProfile", "Provider");
    platform.phoneBook["Provider"] = Credentials("u", "p", "d");
    Detect(nullptr);
    EXPECT_STREQ(account.dialSettings.RasEntry, "Provider");
    EXPECT_STREQ(account.dialSettings.RasUser, "u");
    EXPECT_EQ(account.dialSettings.ConnectionType, 1);
}

// The registry's profile is consulted for a null name, not for an empty one. The empty name
// therefore replaces "Before" and selects nothing, which makes the connection a LAN.
TEST_F(ConnectionTest, OnWindows95AGivenNameWinsEvenWhenEmpty)
{
    platform.windowsNt = false;
    platform.SetText(CurrentUserRoot, "RemoteAccess", "InternetProfile", "Provider");
    platform.phoneBook["Provider"] = Credentials("u", "p", "d");
    CopyText(account.dialSettings.RasEntry, "Before", sizeof account.dialSettings.RasEntry);
    Detect("");
    EXPECT_STREQ(account.dialSettings.RasEntry, "");
    EXPECT_EQ(account.dialSettings.ConnectionType, 0);
}

// Eudora: the command line names the ini file.
class EudoraTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The program path comes from this key, while the ini file is found through a different
        // one, set by WithIni. Tests can thus leave out the second and still expect MailPath.
        platform.SetText(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Eudora\\shell\\open\\command", "",
                         "C:\\EUDORA\\EUDORA.EXE");
    }

    // Writes the settings under the [Settings] header and stores a command whose last word is the
    // file's path. The path is not quoted, so the temporary folder must have no blank in its name.
    // The optional trailing text goes after the path. A second call in the same test uses the same
    // file name and so replaces the first settings.
    void WithIni(const std::string& settings, const char* trailing = "")
    {
        iniPath = WriteTestFile(OwnName("eudora.ini"), "[Settings]\n" + settings);
        platform.SetText(CurrentUserRoot, "Software\\Qualcomm\\Eudora\\CommandLine", "Current",
                         ("C:\\EUDORA\\EUDORA.EXE " + iniPath + trailing).c_str());
    }

    // Makes a new importer each time but keeps the account, so a second import runs over the
    // values left by the first.
    void Import() { CEudoraImporter(platform, nullptr, account, account).Import(); }

    CFakeImportPlatform platform;
    CPop3Account account;
    std::string iniPath;
};

TEST_F(EudoraTest, ReadsTheSettingsSection)
{
    // POPAccount is split at the at sign into profile "jane" and server "pop.example.org". The
    // blanks after the path must not become part of the file name.
    WithIni("POPAccount=jane@pop.example.org\nSMTPServer=smtp.example.org\nReturnAddress=jane@example.org\n"
            "RealName=Jane Doe\n",
            "   ");
    // An unusual port, to show that the import itself sets 110.
    account.Port = 999;
    Import();
    EXPECT_EQ(Imported(account), (CImported{"C:\\EUDORA\\EUDORA.EXE", "", "pop.example.org", "jane",
                                            "smtp.example.org", "jane@example.org", "Jane Doe"}));
    EXPECT_EQ(account.Port, 110);
    EXPECT_TRUE(platform.shown.empty());
}

// Without an at sign there is no telling user from host, so both fields keep their earlier values
// rather than being emptied.
TEST_F(EudoraTest, APopAccountWithoutAtSignChangesNeitherField)
{
    WithIni("POPAccount=justaname\n");
    CopyText(account.Profile, "keep", sizeof account.Profile);
    CopyText(account.MailServer, "host", sizeof account.MailServer);
    Import();
    EXPECT_STREQ(account.Profile, "keep");
    EXPECT_STREQ(account.MailServer, "host");
}

TEST_F(EudoraTest, TheHostIsEverythingAfterTheFirstAtSign)
{
    WithIni("POPAccount=a@b@c\n");
    Import();
    EXPECT_STREQ(account.Profile, "a");
    EXPECT_STREQ(account.MailServer, "b@c");
}

// The entry is selected first, which fills in the component's credentials; then the user name from
// the ini file replaces the component's. With no AutoConnectionUsername it becomes empty, while
// the password from the phone book stays.
TEST_F(EudoraTest, AutoConnectionTakesTheNamedEntryAndItsUserNameEvenWhenMissing)
{
    platform.phoneBook["Provider"] = Credentials("from-component", "secret", "");
    WithIni("AutoConnection=1\nAutoConnectionName=Provider\n");
    Import();
    EXPECT_STREQ(account.dialSettings.RasEntry, "Provider");
    EXPECT_STREQ(account.dialSettings.RasPassword, "secret");
    EXPECT_STREQ(account.dialSettings.RasUser, "");
    EXPECT_EQ(account.dialSettings.ConnectionType, 1);

    // The same account is imported again, now with a user name in the file.
    WithIni("AutoConnection=1\nAutoConnectionName=Provider\nAutoConnectionUsername=eudora-user\n");
    Import();
    EXPECT_STREQ(account.dialSettings.RasUser, "eudora-user");
}

// With AutoConnection=0 the name "Other" is ignored and the default detection runs. Windows 95 is
// chosen because on NT that detection would change nothing without a name.
TEST_F(EudoraTest, WithoutAutoConnectionTheDefaultConnectionIsTaken)
{
    platform.windowsNt = false;
    platform.SetText(CurrentUserRoot, "RemoteAccess", "InternetProfile", "Provider");
    platform.phoneBook["Provider"] = Credentials("u", "p", "");
    WithIni("AutoConnection=0\nAutoConnectionName=Other\n");
    Import();
    EXPECT_STREQ(account.dialSettings.RasEntry, "Provider");
}

// No command line means no ini path to look for, so nobody is asked for a file. This differs from
// a path that is stored but leads nowhere.
TEST_F(EudoraTest, WithoutItsCommandLineOnlyTheProgramIsTaken)
{
    Import();
    EXPECT_STREQ(account.MailPath, "C:\\EUDORA\\EUDORA.EXE");
    EXPECT_STREQ(account.MailServer, "");
    EXPECT_TRUE(platform.shown.empty());
}

// The message comes before the dialog. No file is chosen, which the importer treats as cancelling:
// the program path, already taken, stays, and nothing is read from an ini file.
TEST_F(EudoraTest, AMissingIniFileIsAskedForAndCancellingStops)
{
    platform.SetText(CurrentUserRoot, "Software\\Qualcomm\\Eudora\\CommandLine", "Current",
                     "eudora.exe /nowhere/eudora.ini");
    platform.phoneBook[""] = Credentials("u", "p", "");
    Import();
    EXPECT_THAT(platform.shown,
                ElementsAre(std::string(kSetDefaults) +
                                "Could not find the Eudora ini file.  Please specify its location.",
                            "file dialog: Locate Eudora ini file"));
    EXPECT_STREQ(account.MailPath, "C:\\EUDORA\\EUDORA.EXE");
    EXPECT_STREQ(account.MailSendServer, "");
}

TEST_F(EudoraTest, AMissingIniFileIsReplacedByTheOneChosen)
{
    platform.SetText(CurrentUserRoot, "Software\\Qualcomm\\Eudora\\CommandLine", "Current",
                     "eudora.exe /nowhere/eudora.ini");
    // The file the fake dialog returns. Its settings are then read as if the command line had
    // named it.
    platform.chosenFile = WriteTestFile(OwnName("chosen.ini"), "[Settings]\nSMTPServer=chosen.example.org\n");
    Import();
    EXPECT_STREQ(account.MailSendServer, "chosen.example.org");
}

// The host is cut twice, by the limit on reading the entry and then by its field, which keeps 99
// characters. The real name likewise ends at 99 of its 400.
TEST_F(EudoraTest, LongEntriesAreCutToTheirFields)
{
    const std::string longHost(400, 'h');
    WithIni("POPAccount=user@" + longHost + "\nRealName=" + std::string(400, 'n') + "\n");
    Import();
    EXPECT_STREQ(account.Profile, "user");
    // POPAccount is read up to 199 characters, so 194 of the host remain.
    EXPECT_EQ(std::string(account.MailServer), std::string(99, 'h'));
    EXPECT_EQ(std::string(account.FriendlyUserName), std::string(99, 'n'));
}

TEST(PegasusTest, ReadsPmailIniBelowTheBaseDirectory)
{
    CFakeImportPlatform platform;
    // Must come out as the folder WriteTestFile uses plus the same own name, because the importer
    // adds "\Mail\Pmail.ini" to it and has to arrive at the file written below.
    const std::string base = testing::TempDir() + OwnName("pegasus");
    // The keys are long phrases with blanks around the equals sign. The personal name is in
    // [General], the other four in the section for the built-in TCP/IP mail, so two sections have
    // to be read.
    WriteTestFile(OwnName("pegasus") + "\\Mail\\Pmail.ini",
                  "[Pegasus Mail for Windows - built-in TCP/IP Mail]\n"
                  "Host where POP3 mail account is located = pop.example.org\n"
                  "POP3 mail account (username on host) = jane\n"
                  "SMTP relay host for outgoing mail = smtp.example.org\n"
                  "Alternative From: field for message = jane@example.org\n"
                  "[General]\nPersonal name = Jane Doe\n");
    platform.SetText(CurrentUserRoot, "Software\\Pegasus Mail\\Command", "",
                     "\"C:\\PMAIL\\winpm-32.exe\" -i");
    platform.SetText(CurrentUserRoot, "Software\\Pegasus Mail\\BaseDir", "", base.c_str());
    CPop3Account account;
    CPegasusImporter(platform, nullptr, account, account).Import();
    EXPECT_EQ(Imported(account), (CImported{"C:\\PMAIL\\winpm-32.exe", "-i", "pop.example.org", "jane",
                                            "smtp.example.org", "jane@example.org", "Jane Doe"}));
}

// The command and the base directory are independent: without the second there is no ini file to
// read, and no message is shown.
TEST(PegasusTest, WithoutBaseDirOnlyTheCommandIsTaken)
{
    CFakeImportPlatform platform;
    platform.SetText(CurrentUserRoot, "Software\\Pegasus Mail\\Command", "", "winpm-32.exe");
    CPop3Account account;
    CPegasusImporter(platform, nullptr, account, account).Import();
    EXPECT_STREQ(account.MailPath, "winpm-32.exe");
    EXPECT_TRUE(platform.shown.empty());
}

// Holds the name of the default account, which in turn is the name of a subkey of Accounts.
constexpr char kAccountManager[] = "Software\\Microsoft\\Internet Account Manager";
// Despite its name, this is the key of the default mail account, the one SetUp names as
// "00000001".
constexpr char kNewsAccount[] = "Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001";

class OutlookExpressTest : public testing::Test
{
  protected:
    // Fills in an account without ports, connection or program command, which the tests add as
    // they need them. The port test also calls it directly to refill an emptied registry, so it
    // must stay repeatable.
    void SetUp() override
    {
        platform.SetText(CurrentUserRoot, kAccountManager, "Default Mail Account", "00000001");
        platform.SetText(CurrentUserRoot, kNewsAccount, "POP3 Server", "pop.example.org");
        platform.SetText(CurrentUserRoot, kNewsAccount, "SMTP Server", "smtp.example.org");
        platform.SetText(CurrentUserRoot, kNewsAccount, "SMTP EMail Address", "jane@example.org");
        platform.SetText(CurrentUserRoot, kNewsAccount, "POP3 User Name", "jane");
        platform.SetText(CurrentUserRoot, kNewsAccount, "SMTP Display Name", "Jane Doe");
    }

    void Import() { COutlookExpressImporter(platform, nullptr, account, account).Import(); }

    CFakeImportPlatform platform;
    CPop3Account account;
};

// "Connectoid" names the phone book entry to dial. As "Office" exists there, the account becomes a
// dial-up one.
TEST_F(OutlookExpressTest, ReadsTheDefaultMailAccount)
{
    platform.SetText(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Outlook Express\\shell\\open\\command", "",
                     "\"C:\\Program Files\\Outlook Express\\msimn.exe\" /mailurl:%1");
    platform.SetText(CurrentUserRoot, kNewsAccount, "Connectoid", "Office");
    platform.phoneBook["Office"] = Credentials("dialer", "secret", "");
    Import();
    EXPECT_EQ(Imported(account),
              (CImported{"C:\\Program Files\\Outlook Express\\msimn.exe", "/mailurl:%1", "pop.example.org",
                         "jane", "smtp.example.org", "jane@example.org", "Jane Doe"}));
    EXPECT_STREQ(account.dialSettings.RasEntry, "Office");
    EXPECT_EQ(account.dialSettings.ConnectionType, 1);
}

// Port numbers from 1 to 65535 are possible. A missing value, 0 and 70000 therefore all fall back
// to the defaults, 25 for SMTP and 110 for POP3.
TEST_F(OutlookExpressTest, PortsAreTakenOnlyWhenStoredAndPlausible)
{
    const struct
    {
        bool stored;
        std::uint32_t smtp;
        std::uint32_t pop3;
        std::int32_t smtpPort;
        std::int32_t pop3Port;
    } cases[] = {
        {true, 587, 995, 587, 995},
        {false, 0, 0, 25, 110},
        {true, 0, 70000, 25, 110},
    };
    for (const auto& c : cases)
    {
        CFakeImportPlatform fresh;
        // Drops the ports stored by the previous case. Otherwise the second case, which stores
        // none, would still find 587 and 995.
        platform.currentUser = fresh.currentUser;
        SetUp();
        if (c.stored)
        {
            platform.SetDword(CurrentUserRoot, kNewsAccount, "SMTP Port", c.smtp);
            platform.SetDword(CurrentUserRoot, kNewsAccount, "POP3 Port", c.pop3);
        }
        // Neither 1 is an expected result, so the defaults too must be written by the import.
        account.Port = 1;
        account.SMTPPort = 1;
        Import();
        EXPECT_EQ(account.SMTPPort, c.smtpPort) << c.smtp;
        EXPECT_EQ(account.Port, c.pop3Port) << c.pop3;
    }
}

// The fallback depends on the key being absent, not on the command being empty. Once the key
// exists, even without a command, the Exchange value is no longer used and the path stays empty.
TEST_F(OutlookExpressTest, WithoutItsCommandKeyTheExchangeValueIsTheCommand)
{
    platform.SetText(LocalMachineRoot, "SOFTWARE\\Microsoft", "Exchange", "exchng32.exe /x");
    Import();
    EXPECT_STREQ(account.MailPath, "exchng32.exe");
    EXPECT_STREQ(account.MailProgramParams, "/x");

    platform.CreateKey(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Outlook Express\\shell\\open\\command");
    // A new account, because the first one already has a path from the fallback.
    CPop3Account other;
    COutlookExpressImporter(platform, nullptr, other, other).Import();
    EXPECT_STREQ(other.MailPath, "");
}

// Account 00000001 and its values are still there, but the default now points to 00000002, which
// has no key. The importer does not turn to another account instead.
TEST_F(OutlookExpressTest, WithoutItsAccountKeyNothingIsRead)
{
    platform.SetText(CurrentUserRoot, kAccountManager, "Default Mail Account", "00000002");
    Import();
    EXPECT_STREQ(account.MailServer, "");
}

// The user name is kept in a subkey named after the POP3 server. The server has to be read first,
// and "pop.example.org" then leads to POP3\pop.example.org and its Account value.
TEST(InternetMailTest, ReadsTheMailKeyAndTheServersAccount)
{
    CFakeImportPlatform platform;
    constexpr char kMail[] = "SOFTWARE\\Microsoft\\Internet Mail and News\\Mail";
    platform.SetText(LocalMachineRoot,
                     "SOFTWARE\\Clients\\mail\\Internet Mail and News\\shell\\open\\command", "",
                     "exchng32.exe /mail");
    platform.SetText(CurrentUserRoot, kMail, "Default POP3 Server", "pop.example.org");
    platform.SetText(CurrentUserRoot, kMail, "Default SMTP Server", "smtp.example.org");
    platform.SetText(CurrentUserRoot, kMail, "Sender EMail", "jane@example.org");
    platform.SetText(CurrentUserRoot, kMail, "RAS Phonebook Entry", "Office");
    platform.SetText(CurrentUserRoot,
                     "SOFTWARE\\Microsoft\\Internet Mail and News\\Mail\\POP3\\pop.example.org", "Account",
                     "jane");
    // The credentials go with the entry named by "RAS Phonebook Entry" above.
    platform.phoneBook["Office"] = Credentials("dialer", "", "");
    CPop3Account account;
    CInternetMailImporter(platform, nullptr, account, account).Import();
    EXPECT_STREQ(account.MailPath, "exchng32.exe");
    EXPECT_STREQ(account.MailServer, "pop.example.org");
    EXPECT_STREQ(account.MailSendServer, "smtp.example.org");
    EXPECT_STREQ(account.EMailAddress, "jane@example.org");
    EXPECT_STREQ(account.Profile, "jane");
    EXPECT_STREQ(account.dialSettings.RasUser, "dialer");
}

// Both profile keys exist in both cases, so reading the key of the wrong Windows family would show
// up as the other name.
TEST(MapiImporterTest, ReadsTheDefaultProfileOfThePlatformFamily)
{
    const struct
    {
        bool nt;
        const char* profile;
    } cases[] = {{true, "NT Profile"}, {false, "95 Profile"}};
    for (const auto& c : cases)
    {
        CFakeImportPlatform platform;
        platform.windowsNt = c.nt;
        platform.SetText(
            CurrentUserRoot,
            "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles",
            "DefaultProfile", "NT Profile");
        platform.SetText(CurrentUserRoot, "SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\Profiles",
                         "DefaultProfile", "95 Profile");
        platform.SetText(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Exchange\\shell\\open\\command", "",
                         "exchng32.exe /n");
        CMapiAccount account;
        CExchangeImporter(platform, nullptr, account).Import();
        EXPECT_STREQ(account.Profile, c.profile);
        EXPECT_STREQ(account.MailPath, "exchng32.exe");
        EXPECT_STREQ(account.MailProgramParams, "/n");
        // No dial-up connection is set up here, so the messages need not be forced down.
        EXPECT_EQ(account.ForceMAPIDownload, 0u) << "a LAN account";
    }
}

// The same autodial flag that makes a POP3 account dial-up sets ForceMAPIDownload from 0 to 1
// here.
TEST(MapiImporterTest, ADialUpConnectionForcesTheDownload)
{
    CFakeImportPlatform platform;
    platform.windowsNt = false;
    platform.SetDword(CurrentUserRoot, kInternetSettings, "EnableAutodial", 1);
    CMapiAccount account;
    account.ForceMAPIDownload = 0;
    CMapiImporter(platform, nullptr, account).Import();
    EXPECT_EQ(account.ForceMAPIDownload, 1u);
}

// The path is split off as usual, but "/c ipm.note" is not kept. The old value shows that the
// field is emptied and not just left alone.
TEST(MapiImporterTest, OutlooksParametersAreDropped)
{
    CFakeImportPlatform platform;
    platform.SetText(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Microsoft Outlook\\shell\\open\\command", "",
                     "\"C:\\Office\\OUTLOOK.EXE\" /c ipm.note");
    CMapiAccount account;
    CopyText(account.MailProgramParams, "previous", sizeof account.MailProgramParams);
    COutlookImporter(platform, nullptr, account).Import();
    EXPECT_STREQ(account.MailPath, "C:\\Office\\OUTLOOK.EXE");
    EXPECT_STREQ(account.MailProgramParams, "");
}

constexpr char kNavigator[] = "SOFTWARE\\Netscape\\Netscape Navigator";

// Runs through ImportMailProgramSettings rather than one importer, so the choice by version is
// tested along with the reading.
class Netscape4Test : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The whole text, "(en)" included, is also the name of the subkey that holds the install
        // directory. It therefore has to be used uncut when the key is opened.
        platform.SetText(LocalMachineRoot, kNavigator, "CurrentVersion", "4.5 (en)");
        platform.SetText(LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\4.5 (en)\\Main",
                         "Install Directory", "C:\\Netscape\\Communicator");
        // Names the subkey of Users where the profile's DirRoot is looked up. SetUp leaves DirRoot
        // out, and the tests that want a profile folder add it.
        platform.SetText(LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\Users", "CurrentUser",
                         "jane");
    }

    // 7 is the vendor number of Netscape, the one the detection table below pairs with the
    // Navigator key.
    void Import() { ImportMailProgramSettings(platform, nullptr, account, 7); }

    CFakeImportPlatform platform;
    CPop3Account account;
};

// The server is given twice and the later line wins. The comment line and the line of 1000
// characters must pass without disturbing the other values.
TEST_F(Netscape4Test, ReadsThePreferencesFile)
{
    const std::string dir = testing::TempDir() + OwnName("user");
    WriteTestFile(OwnName("user") + "\\prefs.js",
                  "// comment\n"
                  "user_pref(\"network.hosts.pop_server\", \"first.example.org\");\n"
                  "user_pref(\"network.hosts.pop_server\", \"pop.example.org\");\n"
                  "user_pref(\"network.hosts.smtp_server\", \"smtp.example.org\");\n"
                  "user_pref(\"mail.pop_name\", \"jane\");\n"
                  "user_pref(\"mail.identity.useremail\", \"jane@example.org\");\n"
                  "user_pref(\"mail.identity.username\", \"Jane Doe\");\n" +
                      std::string(1000, 'x') + "\n");
    platform.SetText(LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\Users\\jane", "DirRoot",
                     dir.c_str());
    Import();
    EXPECT_EQ(Imported(account),
              (CImported{"C:\\Netscape\\Communicator\\Program\\netscape.exe", "-mail", "pop.example.org",
                         "jane", "smtp.example.org", "jane@example.org", "Jane Doe"}));
    EXPECT_TRUE(platform.shown.empty());
}

// Here the profile folder is named but has no preferences file, and both servers become "mail".
// With no folder named at all, as in the next test, they stay empty.
TEST_F(Netscape4Test, WithoutPrefsJsBothServersAreMail)
{
    platform.SetText(LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\Users\\jane", "DirRoot",
                     "/nowhere");
    Import();
    EXPECT_STREQ(account.MailServer, "mail");
    EXPECT_STREQ(account.MailSendServer, "mail");
}

// The program path comes from the install directory alone and does not need the user's profile.
TEST_F(Netscape4Test, WithoutDirRootTheServersStayEmpty)
{
    Import();
    EXPECT_STREQ(account.MailPath, "C:\\Netscape\\Communicator\\Program\\netscape.exe");
    EXPECT_STREQ(account.MailServer, "");
}

// CurrentVersion, when present, decides the version. Otherwise the subkeys do: 4.0 wins over 3.0,
// 3.01 does not displace 3.0, and "Main" is no version. Recognition is a second step: 4.7 passes
// as CurrentVersion and 3.0 passes as a subkey, but neither 3.0 as CurrentVersion nor 4.0 as a
// subkey does.
TEST(NetscapeVersionTest, ChoosesTheImporterByVersion)
{
    const struct
    {
        const char* name;
        const char* currentVersion;
        std::vector<const char*> subkeys;
        bool recognised;
        const char* version;
    } cases[] = {
        {"Current4", "4.7", {}, true, "4.7"},
        {"Current3", "3.0", {"3.0"}, false, "3.0"},
        {"Subkeys3", nullptr, {"3.0", "3.01", "Main"}, true, "3.0"},
        {"Subkeys4", nullptr, {"3.0", "4.0", "Main"}, false, "4.0"},
        {"OnlyMain", nullptr, {"Main"}, false, ""},
        {"Huge", nullptr, {"3.0", "99999999999999999999"}, false, "99999999999999999999"},
    };
    for (const auto& c : cases)
    {
        CFakeImportPlatform platform;
        if (c.currentVersion != nullptr)
            platform.SetText(LocalMachineRoot, kNavigator, "CurrentVersion", c.currentVersion);
        for (const char* subkey : c.subkeys)
            platform.CreateKey(LocalMachineRoot, (std::string(kNavigator) + "\\" + subkey).c_str());
        // The result of OpenKey is dereferenced in the next line, so the key has to exist whatever
        // the case has seeded.
        platform.CreateKey(LocalMachineRoot, kNavigator);
        EXPECT_EQ(NetscapeVersion(*platform.OpenKey(LocalMachineRoot, kNavigator)), c.version) << c.name;

        CPop3Account account;
        ImportMailProgramSettings(platform, nullptr, account, 7);
        const std::vector<std::string> refused = {std::string(kSetDefaults) +
                                                  "Unrecognized Netscape version"};
        // An unrecognised version gives exactly one message, a recognised one gives none, even
        // though no settings are there to be read.
        EXPECT_EQ(platform.shown, c.recognised ? std::vector<std::string>{} : refused) << c.name;
    }
}

// The version comes from the Gold key of the local machine, as the plain Navigator key is missing
// there; the settings come from the current user's keys. The program lies directly in the install
// directory, without the "Program" folder used for version 4.
TEST(NetscapeVersionTest, Netscape3ReadsTheCurrentUsersKeys)
{
    CFakeImportPlatform platform;
    platform.CreateKey(LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator Gold\\3.01");
    platform.SetText(CurrentUserRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\Main", "Install Directory",
                     "C:\\Netscape");
    platform.SetText(CurrentUserRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\Services", "POP_Server",
                     "pop");
    platform.SetText(CurrentUserRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\Services", "SMTP_Server",
                     "smtp");
    platform.SetText(CurrentUserRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\User", "User_Addr", "j@x");
    platform.SetText(CurrentUserRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\User", "User_Name", "Jane");
    platform.SetText(CurrentUserRoot, "SOFTWARE\\Netscape\\Netscape Navigator\\Mail", "POP Name", "jane");
    CPop3Account account;
    ImportMailProgramSettings(platform, nullptr, account, 7);
    EXPECT_EQ(Imported(account),
              (CImported{"C:\\Netscape\\netscape.exe", "-mail", "pop", "jane", "smtp", "j@x", "Jane"}));
}

// Vendor 0 belongs to a MAPI program. A POP3 account with that number stays as it was, and the
// same registry then fills a MAPI account, which shows that the kind of account made the
// difference.
TEST(ImportDispatchTest, AnAccountOfAnotherKindIsLeftAlone)
{
    CFakeImportPlatform platform;
    platform.SetText(LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Exchange\\shell\\open\\command", "",
                     "x.exe");
    CPop3Account pop3;
    ImportMailProgramSettings(platform, nullptr, pop3, 0);
    EXPECT_STREQ(pop3.MailPath, "");
    CMapiAccount mapi;
    ImportMailProgramSettings(platform, nullptr, mapi, 0);
    EXPECT_STREQ(mapi.MailPath, "x.exe");
    // Nothing is compared here: the calls just have to return for a number below the range and for
    // 8 to 11.
    for (const std::int32_t vendor : {-1, 8, 9, 10, 11})
        ImportMailProgramSettings(platform, nullptr, mapi, vendor);
}

// One key is created per case, and the list names the vendors that it makes appear. Keys below
// SOFTWARE\Microsoft also bring 0 and 3, because creating them creates that parent. Pegasus counts
// under the current user but not under the local machine, and Netscape Gold alone is not enough.
TEST(DetectionTest, EachProgramIsFoundByItsKey)
{
    const struct
    {
        RegistryRoot root;
        const char* key;
        std::vector<std::int32_t> installed;
    } cases[] = {
        {LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Exchange", {0, 3}},
        {LocalMachineRoot, "SOFTWARE\\Microsoft", {0, 3}},
        {LocalMachineRoot, "SOFTWARE\\Microsoft\\Office\\8.0\\Outlook", {0, 1, 3}},
        {LocalMachineRoot, "SOFTWARE\\Microsoft\\Outlook Express", {0, 2, 3}},
        {LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Internet Mail and News", {4}},
        {LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Eudora", {5}},
        {CurrentUserRoot, "Software\\Pegasus Mail", {6}},
        {LocalMachineRoot, "Software\\Pegasus Mail", {}},
        {LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator", {7}},
        {LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator Gold", {}},
    };
    for (const auto& c : cases)
    {
        CFakeImportPlatform platform;
        platform.CreateKey(c.root, c.key);
        std::vector<std::int32_t> installed;
        // Runs from -1 to kMailVendorCount inclusive, so a number past either end must be answered
        // with false.
        for (std::int32_t vendor = -1; vendor <= kMailVendorCount; ++vendor)
            if (IsMailProgramInstalled(platform, vendor))
                installed.push_back(vendor);
        EXPECT_EQ(installed, c.installed) << c.key;
    }
}

// SOFTWARE\Microsoft stands for vendors 0 and 3, and the Pegasus key for 6, which makes three
// candidates. They are listed from the highest number down: 6, 3, 0.
TEST(AutoDetectTest, CandidatesComeNewestFirstAndNamedAfterTheirProgram)
{
    CFakeImportPlatform platform;
    platform.CreateKey(LocalMachineRoot, "SOFTWARE\\Microsoft");
    platform.CreateKey(CurrentUserRoot, "Software\\Pegasus Mail");
    CItemList candidates(true);
    // This and the count are assertions, because the loop below takes three items from the list
    // without checking them.
    ASSERT_TRUE(CollectDetectedAccounts(platform, candidates));
    ASSERT_EQ(candidates.GetCount(), 3u);
    const struct
    {
        std::int32_t vendor;
        std::int32_t kind;
        const char* name;
    } expected[] = {
        {6, MailSystemPop3, "Pegasus Mail Account"},
        {3, MailSystemMapi, "MS Exchange Mail Account"},
        {0, MailSystemMapi, "Windows Messaging Mail Account"},
    };
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        // The list hands out its items untyped as far as accounts go; the cast relies on
        // CollectDetectedAccounts having put in nothing but mail accounts.
        const auto* account = static_cast<CMailAccount*>(candidates.GetAt(i));
        EXPECT_EQ(account->MailVendor, expected[i].vendor);
        EXPECT_EQ(account->MailSystemType, expected[i].kind);
        EXPECT_STREQ(account->Name, expected[i].name);
    }
}

// The dial option follows from the detected connection: autodial on Windows 95 leads to dialling
// before a check, no autodial to the LAN option.
TEST(AutoDetectTest, TheChosenAccountGetsADialOptionAndTheReviewMessage)
{
    const struct
    {
        bool autodial;
        std::int32_t dialOption;
    } cases[] = {{true, DialBeforeChecking}, {false, DialLanConnection}};
    for (const auto& c : cases)
    {
        CFakeImportPlatform platform;
        platform.windowsNt = false;
        platform.SetDword(CurrentUserRoot, kInternetSettings, "EnableAutodial", c.autodial ? 1 : 0);
        platform.SetText(CurrentUserRoot, "Software\\Pegasus Mail\\Command", "", "winpm-32.exe");
        const std::string base = testing::TempDir() + OwnName("pegasus");
        // The file exists but sets nothing, so the review message is expected as the one text
        // shown.
        WriteTestFile(OwnName("pegasus") + "\\Mail\\Pmail.ini", "[General]\n");
        platform.SetText(CurrentUserRoot, "Software\\Pegasus Mail\\BaseDir", "", base.c_str());
        CPop3Account account;
        account.MailVendor = 6;
        // A third value, different from both expected ones, so the import must have written the
        // result.
        account.DialOption = DialCheckIfConnected;
        ImportDetectedAccount(platform, nullptr, account);
        EXPECT_STREQ(account.MailPath, "winpm-32.exe");
        EXPECT_EQ(account.DialOption, c.dialOption);
        EXPECT_THAT(
            platform.shown,
            ElementsAre("Quorbinet: Settings imported successfully.  Please review -- you may have to fill "
                        "in a password on the Mailbox Setup screen in order for Quorbinet to detect mail "
                        "properly."));
    }
}

// SetUpNew of every kind, with the importers installed.
class SetUpNewImportTest : public testing::Test
{
  protected:
    // The installed settings are global to the process. The previous ones are kept and put back in
    // TearDown, because the object installed here dies with the fixture.
    void SetUp() override { previous = SetMailProgramSettings(&settings); }
    void TearDown() override { SetMailProgramSettings(previous); }

    CFakeImportPlatform platform;
    // Built from platform, which therefore has to be declared first.
    CImportingSettings settings{platform};
    CMailProgramSettings* previous = nullptr;
};

// The account is named after the program whatever the answer. On yes the path is imported and the
// dial option becomes LAN, as no dial-up is set up; on no both stay as they were. The question is
// the only text shown, without the review message of the auto-detection.
TEST_F(SetUpNewImportTest, AnInstalledProgramIsOfferedAndImportedOnOk)
{
    platform.CreateKey(CurrentUserRoot, "Software\\Pegasus Mail");
    platform.SetText(CurrentUserRoot, "Software\\Pegasus Mail\\Command", "", "winpm-32.exe");
    for (const bool answer : {true, false})
    {
        // The answer the fake gives to the question. The list of shown texts is cleared as well,
        // since the platform serves both rounds.
        platform.confirmAnswer = answer;
        platform.shown.clear();
        CPop3Account account;
        account.MailVendor = 6;
        account.DialOption = DialCheckIfConnected;
        account.SetUpNew(nullptr);
        EXPECT_STREQ(account.Name, "Pegasus Mail Account");
        EXPECT_THAT(
            platform.shown,
            ElementsAre("Quorbinet: Quorbinet has found settings for Pegasus. Do you want to use them?"));
        EXPECT_STREQ(account.MailPath, answer ? "winpm-32.exe" : "");
        EXPECT_EQ(account.DialOption, answer ? DialLanConnection : DialCheckIfConnected);
    }
}

// The programs imported from knew only plain POP3: their ports would turn
// the new account's TLS connection into one on a plain port.
TEST_F(SetUpNewImportTest, ANewPop3AccountKeepsItsTlsPortThroughTheImport)
{
    // The registry holds the plain port 110 for POP3 and 587 for SMTP. The importer alone would
    // take both, as the Outlook Express port test shows; through SetUpNew the first gives way to
    // 995 and the second is kept.
    constexpr char kAccount[] = "Software\\Microsoft\\Internet Account Manager\\Accounts\\1";
    platform.CreateKey(LocalMachineRoot, "SOFTWARE\\Microsoft\\Outlook Express");
    platform.SetText(CurrentUserRoot, "Software\\Microsoft\\Internet Account Manager", "Default Mail Account",
                     "1");
    platform.SetText(CurrentUserRoot, kAccount, "POP3 Server", "pop.example.org");
    platform.SetDword(CurrentUserRoot, kAccount, "POP3 Port", 110);
    platform.SetDword(CurrentUserRoot, kAccount, "SMTP Port", 587);
    CPop3Account account;
    // 2 is Outlook Express in the detection table, which is why its key is created above.
    account.MailVendor = 2;
    account.SetUpNew(nullptr);
    EXPECT_STREQ(account.MailServer, "pop.example.org");
    EXPECT_EQ(account.MailServerSecurity, TlsImplicit);
    EXPECT_EQ(account.Port, 995);
    EXPECT_EQ(account.SMTPPort, 587);
}

// The Microsoft key makes vendors 0 and 3 count as installed, yet the numbers 10 and 8 used here
// stand for no program, so no question is asked.
TEST_F(SetUpNewImportTest, ABareAccountTypeIsNeverOffered)
{
    platform.CreateKey(LocalMachineRoot, "SOFTWARE\\Microsoft");
    CImapAccount imap;
    imap.MailVendor = 10;
    imap.SetUpNew(nullptr);
    CMapiAccount mapi;
    mapi.MailVendor = 8;
    mapi.SetUpNew(nullptr);
    EXPECT_TRUE(platform.shown.empty());
    // The name proves that SetUpNew ran its course and merely skipped the offer.
    EXPECT_STREQ(imap.Name, "IMAP Mail Account");
}
