// Detection and the importers against the real registry and private-profile
// files of the test prefix, and the dialogs that choose an account, driven by
// a second thread as a user would.
#include "accounts/AccountList.h"
#include "accounts/AccountProperties.h"
#include "accounts/Pop3Account.h"
#include "app/FirstRun.h"
#include "base/Program.h"
#include "import/Importers.h"
#include "import/SystemImport.h"
#include "resources/resource.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/HelpRecorder.h"
#include "tests/win/MainWindowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>
#include <shlwapi.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testing::ElementsAre;

namespace
{

// Longest time AnswerBoxes gives one answered message box to disappear; polled every 20 ms, that
// is at most 500 looks.
constexpr DWORD kWaitMs = 10000;

// The keys that the tests below write, taken away at both ends.
const struct
{
    HKEY root;
    const char* path;
} kWrittenKeys[] = {
    {HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\mail\\Eudora"},
    {HKEY_CURRENT_USER, "Software\\Qualcomm"},
    {HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Account Manager"},
    {HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape"},
};

// SHDeleteKeyA takes the whole tree below a path, so deeper keys such as
// "Eudora\shell\open\command" go with the path listed. A key that isn't there only gives an error
// code, which is ignored here.
void DeleteWrittenKeys()
{
    for (const auto& key : kWrittenKeys)
        SHDeleteKeyA(key.root, key.path);
}

// Creates the key with its missing parents, then writes a string value; an empty name writes the
// key's default value. A failed ASSERT_EQ leaves only this helper, and the calling test runs on.
void SetText(HKEY root, const char* path, const char* name, const std::string& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    // The size of REG_SZ data includes the terminating null, hence the + 1.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

void SetDword(HKEY root, const char* path, const char* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// The process id in front of the name keeps test processes that run together apart: process 1234
// gets "1234eudora.ini". GetTempPathA ends its result with a backslash, so no separator is added.
// The caller deletes the file.
std::string TempFile(const char* name, const std::string& text)
{
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string path = std::string(folder) + std::to_string(GetCurrentProcessId()) + name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete when its path is returned.
    std::ofstream(path) << text;
    return path;
}

// The mail programs' keys of the prefix are shared by every test process.
class SystemImportTest : public testing::Test
{
  protected:
    // Cleaning before the test as well removes the keys that an interrupted earlier run left
    // behind.
    void SetUp() override { DeleteWrittenKeys(); }
    void TearDown() override { DeleteWrittenKeys(); }
};

// The lines of a list box, in their order.
std::vector<std::string> ListLines(HWND list)
{
    std::vector<std::string> lines;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
    {
        // LB_GETTEXT is given no buffer size, so a line of these dialogs must stay below 100
        // characters.
        char line[100] = {};
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
        lines.push_back(line);
    }
    return lines;
}

// Selects the line as a click on it does: the list box tells its dialog.
void SelectLine(HWND dialog, int control, const char* text, WORD notification)
{
    const HWND list = GetDlgItem(dialog, control);
    // Starting at -1 searches the list from its top. The match covers the whole line, so "Outlook"
    // does not find "Outlook Express".
    const LRESULT line =
        SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    // LB_SETCURSEL moves the selection without any notification to the parent, so the WM_COMMAND
    // that a real click causes is sent by hand below, with the control in the low word and the
    // notification in the high word.
    SendMessageA(list, LB_SETCURSEL, line, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, notification), reinterpret_cast<LPARAM>(list));
}

// What the user saw of the dialogs, filled by the thread that plays the user.
struct CSeen
{
    // The main thread reads these fields only after joining the user's thread, so they need no
    // lock.
    std::vector<std::string> lines;
    // Both flags start as the opposite of what the tests expect, so a dialog that was never seen
    // fails the checks instead of passing them.
    bool okEnabledAtFirst = true;
    bool okEnabledAfterSelection = false;
    std::vector<std::string> boxes;
};

// Answers every message box of caption "Quorbinet" that shows within the time.
void AnswerBoxes(CSeen& seen, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        HWND box = WaitForOwnDialog(kProgramCaption);
        // A box that never shows ends the loop early; the shorter list in seen.boxes then fails
        // the caller's ElementsAre.
        if (box == nullptr)
            return;
        // The text has to be read before the answer, which closes the box.
        seen.boxes.push_back(MessageBoxText(box));
        AnswerMessageBox(box);
        // Successive boxes share one caption. Without waiting for this one to go, the next
        // WaitForOwnDialog could find it again and record it twice.
        for (DWORD waited = 0; waited < kWaitMs && IsWindow(box); waited += 20)
            Sleep(20);
    }
}

// In the detected programs' dialog: picks line by a double click, or cancels
// for a null line; then answers boxes message boxes.
void PlayDetectedUser(CSeen& seen, const char* line, std::size_t boxes)
{
    HWND dialog = WaitForOwnDialog("Detected Mail Systems");
    if (dialog == nullptr)
        return;
    seen.lines = ListLines(GetDlgItem(dialog, IDC_DETECTED_LIST));
    seen.okEnabledAtFirst = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
    // Posted, not sent, so this thread goes on without waiting for the dialog to handle it.
    if (line == nullptr)
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    else
    {
        SelectLine(dialog, IDC_DETECTED_LIST, line, LBN_SELCHANGE);
        // SelectLine sends its notification, so the dialog has handled the selection by now and
        // the state of OK is already up to date.
        seen.okEnabledAfterSelection = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
        // This returns only when the dialog procedure has handled the double click. A message box
        // opened inside that handler would hold up this thread, which is the one that has to
        // answer it.
        SelectLine(dialog, IDC_DETECTED_LIST, line, LBN_DBLCLK);
    }
    AnswerBoxes(seen, boxes);
}

// Compared in full with the box's text, both after a double click in the detected programs' dialog
// and in the first start's "Confirmed" case.
constexpr char kImported[] =
    "Settings imported successfully.  Please review -- you may have to fill in a password on "
    "the Mailbox Setup screen in order for Quorbinet to detect mail properly.";

} // namespace

TEST_F(SystemImportTest, EudoraFromTheRegistryAndItsIniFile)
{
    const std::string ini = TempFile("eudora.ini", "[Settings]\r\nPOPAccount=jane@pop.example.org\r\n"
                                                   "SMTPServer=smtp.example.org\r\nRealName=Jane Doe\r\n"
                                                   "AutoConnection=1\r\nAutoConnectionName=Office\r\n");
    // The default value of the open command holds a quoted path with a blank in it and a
    // parameter. The import has to split it into MailPath without the quotes and MailProgramParams
    // "/m".
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\mail\\Eudora\\shell\\open\\command", "",
            "\"C:\\Program Files\\Eudora\\Eudora.exe\" /m");
    // The ini file is named by the quoted second part of this command line, followed by three
    // blanks. The server and user names expected below can only come from that file, so they show
    // that it was found.
    SetText(HKEY_CURRENT_USER, "Software\\Qualcomm\\Eudora\\CommandLine", "Current",
            "C:\\Eudora\\Eudora.exe \"" + ini + "\"   ");
    EXPECT_TRUE(IsMailProgramInstalled(SystemImportPlatform(), 5));
    CPop3Account account;
    ImportMailProgramSettings(SystemImportPlatform(), nullptr, account, 5);
    DeleteFileA(ini.c_str());
    EXPECT_STREQ(account.MailPath, "C:\\Program Files\\Eudora\\Eudora.exe");
    EXPECT_STREQ(account.MailProgramParams, "/m");
    EXPECT_STREQ(account.Profile, "jane");
    EXPECT_STREQ(account.MailServer, "pop.example.org");
    EXPECT_STREQ(account.MailSendServer, "smtp.example.org");
    EXPECT_STREQ(account.FriendlyUserName, "Jane Doe");
    // Windows NT, as Wine reports itself, and no dial-up component: a LAN.
    EXPECT_STREQ(account.dialSettings.RasEntry, "Office");
    EXPECT_EQ(account.dialSettings.ConnectionType, 0);
}

TEST_F(SystemImportTest, OutlookExpressPortsAreDwordValues)
{
    constexpr char kAccount[] = "Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001";
    // The default account's value names the subkey of Accounts to read, so its text must equal the
    // last part of kAccount.
    SetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Account Manager", "Default Mail Account",
            "00000001");
    SetText(HKEY_CURRENT_USER, kAccount, "POP3 Server", "pop.example.org");
    SetDword(HKEY_CURRENT_USER, kAccount, "SMTP Port", 587);
    CPop3Account account;
    ImportMailProgramSettings(SystemImportPlatform(), nullptr, account, 2);
    EXPECT_STREQ(account.MailServer, "pop.example.org");
    EXPECT_EQ(account.SMTPPort, 587);
    // No POP3 port is written above, so the account must end up with 110, while the SMTP port
    // takes the stored 587.
    EXPECT_EQ(account.Port, 110);
}

TEST_F(SystemImportTest, NetscapeSubkeysAreEnumeratedForTheVersion)
{
    for (const char* subkey : {"3.0", "3.01", "Main"})
        SetText(HKEY_LOCAL_MACHINE,
                (std::string("SOFTWARE\\Netscape\\Netscape Navigator\\") + subkey).c_str(), "", "");
    // The install directory is written under the current user, whereas the version's subkeys above
    // are in the local machine's root; the import needs both.
    SetText(HKEY_CURRENT_USER, "SOFTWARE\\Netscape\\Netscape Navigator\\Main", "Install Directory",
            "C:\\Netscape");
    EXPECT_TRUE(IsMailProgramInstalled(SystemImportPlatform(), 7));
    const auto navigator =
        SystemImportPlatform().OpenKey(LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator");
    ASSERT_NE(navigator, nullptr);
    // Among "3.0", "3.01" and "Main" the answer has to be "3.0": neither the name that is no
    // number nor the longer version may win.
    EXPECT_EQ(NetscapeVersion(*navigator), "3.0");
    CPop3Account account;
    ImportMailProgramSettings(SystemImportPlatform(), nullptr, account, 7);
    // The current user's Netscape key is not among kWrittenKeys, so TearDown would leave it for
    // the next test.
    SHDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Netscape");
    EXPECT_STREQ(account.MailPath, "C:\\Netscape\\netscape.exe");
}

TEST_F(SystemImportTest, WindowsMessagingAndExchangeAreAlwaysDetectedWhereMicrosoftsKeyOpens)
{
    std::vector<std::int32_t> installed;
    for (std::int32_t vendor = 0; vendor < kMailVendorCount; ++vendor)
        if (IsMailProgramInstalled(SystemImportPlatform(), vendor))
            installed.push_back(vendor);
    // A superset, because the machine may have further mail programs installed that this test
    // knows nothing of.
    EXPECT_THAT(installed, testing::IsSupersetOf({0, 3}));
    // These indices must not be reported as installed; 10, for one, is the IMAP kind of account
    // that ChooseNewAccount offers.
    EXPECT_THAT(installed, testing::Not(testing::Contains(testing::AnyOf(8, 9, 10))));
}

TEST_F(SystemImportTest, DetectedMailSystemsOffersTheProgramsAndImportsTheOneDoubleClicked)
{
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\mail\\Eudora\\shell\\open\\command", "", "eudora.exe");
    CSeen seen;
    // The user's thread has to start first: AutoDetectAccount blocks this thread until the dialog
    // and its message box have been dealt with.
    std::thread user(PlayDetectedUser, std::ref(seen), "Eudora", 1);
    std::unique_ptr<CMailAccount> account(AutoDetectAccount(nullptr));
    // Joining comes before the first look at seen, which the other thread fills until its end.
    user.join();
    EXPECT_THAT(seen.lines, testing::IsSupersetOf({"Eudora", "MS Exchange", "Windows Messaging"}));
    EXPECT_TRUE(std::is_sorted(seen.lines.begin(), seen.lines.end()));
    EXPECT_FALSE(seen.okEnabledAtFirst);
    EXPECT_TRUE(seen.okEnabledAfterSelection);
    EXPECT_THAT(seen.boxes, ElementsAre(kImported));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->MailVendor, 5);
    EXPECT_STREQ(account->Name, "Eudora Mail Account");
    EXPECT_STREQ(account->MailPath, "eudora.exe");
    EXPECT_EQ(account->DialOption, DialLanConnection);
}

TEST_F(SystemImportTest, CancellingDetectedMailSystemsGivesNothing)
{
    CSeen seen;
    // No message box is announced, so AnswerBoxes returns at once. A box shown after the cancel
    // would stay open with nobody to answer it.
    std::thread user(PlayDetectedUser, std::ref(seen), nullptr, 0);
    EXPECT_EQ(AutoDetectAccount(nullptr), nullptr);
    user.join();
    EXPECT_FALSE(seen.lines.empty());
}

TEST(NewMailAccountTest, ListsEveryVendorSortedAndGivesTheChosenKind)
{
    std::vector<std::string> lines;
    std::thread user(
        [&lines]
        {
            HWND dialog = WaitForOwnDialog("Create New Mail Account");
            if (dialog == nullptr)
                return;
            lines = ListLines(GetDlgItem(dialog, IDC_NEW_ACCOUNT_LIST));
            SelectLine(dialog, IDC_NEW_ACCOUNT_LIST, "IMAP", LBN_SELCHANGE);
            // The selection above was sent and is in place before this posted OK reaches the
            // dialog.
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
    std::unique_ptr<CMailAccount> account(ChooseNewAccount(nullptr));
    user.join();
    // The order is exact and ignores case: "Pegasus" stands before "POP3", which a comparison of
    // bytes would turn round, as "O" sorts before "e".
    EXPECT_THAT(lines,
                ElementsAre("Eudora", "IMAP", "MAPI", "MS Exchange", "MS Internet Mail & News", "Netscape",
                            "Outlook", "Outlook Express", "Pegasus", "POP3", "Windows Messaging"));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->MailSystemType, MailSystemImap);
    EXPECT_EQ(account->MailVendor, 10);
}

TEST(NewMailAccountTest, OkWithoutALineAndCancelGiveNothingAndHelpOpensItsTopic)
{
    // One recorder spans both rounds of the loop, so its calls add up to two.
    CHelpRecorder help;
    for (const UINT button : {IDOK, IDCANCEL})
    {
        std::thread user(
            [button]
            {
                HWND dialog = WaitForOwnDialog("Create New Mail Account");
                if (dialog == nullptr)
                    return;
                // Sent, so the help call has been made before the posted button closes the dialog.
                SendMessageA(dialog, WM_COMMAND, IDC_HELP_BUTTON, 0);
                PostMessageA(dialog, WM_COMMAND, button, 0);
            });
        EXPECT_EQ(ChooseNewAccount(nullptr), nullptr) << button;
        user.join();
    }
    // An assertion, because the lines below index the list and must not run when it is empty.
    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[0].command, UINT(HELP_CONTEXT));
    EXPECT_EQ(help.calls[0].topic, 138u);
}

// The first start's user: picks line among the detected programs, or
// cancels for null, and answers the message box that follows; confirms the
// account's sheet when there is one; closes the Accounts dialog, noting its
// lines.
void PlayFirstRunUser(CSeen& seen, const char* line, std::vector<std::string>& accountLines)
{
    // One box follows either choice: the import's confirmation after a pick, the "No account was
    // set up" text after a cancel.
    PlayDetectedUser(seen, line, 1);
    if (line != nullptr)
    {
        // The title is built from the line picked, for example "MS Exchange Mail Account
        // Properties". If no such sheet shows, the thread still goes on to close the Accounts
        // dialog, for which the main thread is waiting.
        if (HWND sheet = WaitForOwnDialog((std::string(line) + " Mail Account Properties").c_str()))
            PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    }
    HWND accounts = WaitForOwnDialog("Accounts");
    if (accounts == nullptr)
        return;
    accountLines = ListLines(GetDlgItem(accounts, IDC_ACCOUNTS_LIST));
    PostMessageA(accounts, WM_COMMAND, IDC_ACCOUNTS_CLOSE, 0);
}

// One choice at the first start and what must follow from it. A null picked stands for cancelling;
// accountLines is the Accounts dialog's list from top to bottom and must not be empty, since the
// test reads its first line.
struct CFirstRunCase
{
    const char* name;
    const char* picked;
    const char* box;
    std::vector<std::string> accountLines;
};

class FirstRunTest : public MainWindowFixture, public testing::WithParamInterface<CFirstRunCase>
{
  protected:
    FirstRunTest() : MainWindowFixture("FirstRunTest") {}
};

// The fixture's profile holds the test account already; the set-up adds to
// it. The Accounts dialog follows whatever the user chose.
TEST_P(FirstRunTest, OffersTheDetectedProgramsThenTheAccountsDialog)
{
    const CFirstRunCase& c = GetParam();
    // Installed before the set-up runs, because PlayFirstRunUser waits for a properties sheet
    // after a pick and presses its OK.
    SetAccountPropertiesSheet(ShowAccountProperties);
    CSeen seen;
    std::vector<std::string> accountLines;
    std::thread user(PlayFirstRunUser, std::ref(seen), c.picked, std::ref(accountLines));
    // Returns only after the Accounts dialog has been closed, which the user's thread does as its
    // last step.
    RunFirstRunSetUp(window);
    user.join();
    EXPECT_FALSE(seen.lines.empty());
    EXPECT_THAT(seen.boxes, ElementsAre(c.box));
    EXPECT_EQ(accountLines, c.accountLines);
    // After a pick the first account is "MS Exchange Mail Account", ahead of the fixture's own;
    // after a cancel "Test Account" is still first.
    EXPECT_STREQ(AccountAt(g_accounts, 0)->Name, c.accountLines[0].c_str()) << "a new account comes first";
}

// The last argument turns each case's name into the end of the test's name, so a name may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Choices, FirstRunTest,
    testing::Values(
        CFirstRunCase{"Confirmed", "MS Exchange", kImported, {"MS Exchange Mail Account", "Test Account"}},
        CFirstRunCase{"Cancelled",
                      nullptr,
                      "No account was set up.\n\nSet up an account in the Accounts dialog, which "
                      "opens now: choose \"Add...\", then your mail program or the kind of account "
                      "(POP3, IMAP or MAPI).",
                      {"Test Account"}}),
    [](const testing::TestParamInfo<CFirstRunCase>& param) { return std::string(param.param.name); });
