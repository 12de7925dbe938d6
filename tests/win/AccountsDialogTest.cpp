// The Accounts dialog worked as a user would, on the live account list: the
// buttons that need a line, adding a POP3 account through "Create New Mail
// Account" and its sheet, the line that follows a rename, which line a
// removal selects, and closing by Escape; then the main window's command,
// which saves the list once the dialog has gone.
#include "options/AccountsDialog.h"

#include "accounts/AccountList.h"
#include "accounts/AccountProperties.h"
#include "accounts/Pop3Account.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "base/Program.h"
#include "base/TextHelpers.h"
#include "resources/resource.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/HelpRecorder.h"
#include "tests/win/MainWindowFixture.h"
#include "tests/win/SheetUser.h"
#include "tray/IconList.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

constexpr char kAccountsCaption[] = "Accounts";

// Counts what the dialog asks of it.
class CCountingAccount : public CPop3Account
{
  public:
    // Neither override calls the POP3 account's own version, so opening and closing the dialog
    // here only moves the counters.
    int Initialise() override { return ++initialised; }
    int Shutdown() override { return ++shutDown; }

    int initialised = 0;
    int shutDown = 0;
};

// LB_SETCURSEL sends the dialog no selection notice, unlike a user's click; the dialog learns of
// the line when it next asks the list.
void SelectLine(HWND dialog, int list, LRESULT line)
{
    SendDlgItemMessageA(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
}

Lines ListLines(HWND dialog)
{
    Lines lines;
    const LRESULT count = SendDlgItemMessageA(dialog, IDC_ACCOUNTS_LIST, LB_GETCOUNT, 0, 0);
    for (LRESULT line = 0; line < count; ++line)
    {
        // LB_GETTEXT is given no buffer size, so the lines used in these tests must stay below 100
        // characters.
        char text[100] = {};
        SendDlgItemMessageA(dialog, IDC_ACCOUNTS_LIST, LB_GETTEXT, static_cast<WPARAM>(line),
                            reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// No selection gives an empty string, so "" in an expectation means that no line is selected.
std::string SelectedLine(HWND dialog)
{
    const LRESULT line = SendDlgItemMessageA(dialog, IDC_ACCOUNTS_LIST, LB_GETCURSEL, 0, 0);
    return line == LB_ERR ? "" : ListLines(dialog).at(static_cast<std::size_t>(line));
}

// True only when both buttons are enabled; false does not tell whether one or both are disabled.
bool ButtonsEnabled(HWND dialog)
{
    return IsWindowEnabled(GetDlgItem(dialog, IDC_ACCOUNTS_PROPERTIES)) &&
           IsWindowEnabled(GetDlgItem(dialog, IDC_ACCOUNTS_REMOVE));
}

// The names in the order of g_accounts, which need not be that of the dialog's lines: after the
// rename below the list has Zulu, Beta while the dialog shows Beta, Zulu.
std::vector<std::string> AccountNames()
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < g_accounts.GetCount(); ++i)
        names.push_back(AccountAt(g_accounts, i)->Name);
    return names;
}

class AccountsDialogTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        // The sheet function is shared by the whole process, so the earlier one is kept and put
        // back in TearDown.
        previousSheet = SetAccountPropertiesSheet(ShowAccountProperties);
    }

    void TearDown() override
    {
        SetAccountPropertiesSheet(previousSheet);
        DeleteAccounts(g_accounts);
    }

    // The account goes into g_accounts, and TearDown deletes what is still there. The returned
    // pointer is for reading the counters and must not be used once the dialog has removed the
    // account.
    CCountingAccount* Add(const char* name)
    {
        auto* account = new CCountingAccount;
        CopyText(account->Name, name, sizeof account->Name);
        CopyText(account->MailServer, "127.0.0.1", sizeof account->MailServer);
        g_accounts.AddTail(account);
        return account;
    }

    // Shows the dialog while work plays the user, who must close it.
    static void OnDialog(const std::function<void(HWND)>& work)
    {
        // The user must exist before the dialog is shown, because ShowAccountsDialog returns only
        // after the dialog is closed. Tests therefore collect what they see in captured variables
        // and check them after this call.
        CSheetUser user(kAccountsCaption, work);
        ShowAccountsDialog(nullptr);
    }

    AccountPropertiesSheet previousSheet = nullptr;
};

} // namespace

TEST_F(AccountsDialogTest, TheFirstPop3AccountIsAddedThroughItsSheetAndEnablesTheButtons)
{
    // The starting values are the opposite of what is expected, so a user script that never ran
    // cannot pass.
    bool enabledAtFirst = true;
    Lines lines;
    std::string selected;
    bool enabledAfter = false;
    OnDialog(
        [&](HWND dialog)
        {
            enabledAtFirst = ButtonsEnabled(dialog);
            // Posted, not sent: the button opens another modal dialog, and a sent click would not
            // return until that had closed, leaving no one to fill it in.
            PostClick(dialog, IDC_ACCOUNTS_ADD);
            HWND chooser = WaitForOwnDialog("Create New Mail Account");
            // Starting at -1 searches the whole list from its first line.
            const LRESULT pop3 =
                SendDlgItemMessageA(chooser, IDC_NEW_ACCOUNT_LIST, LB_FINDSTRINGEXACT,
                                    static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("POP3"));
            SelectLine(chooser, IDC_NEW_ACCOUNT_LIST, pop3);
            PostMessageA(chooser, WM_COMMAND, IDOK, 0);
            HWND sheet = WaitForOwnDialog("POP3 Mail Account Properties");
            // Pages count from 0, so this turns to the second one. It must come before
            // CurrentPage, which would otherwise return the page shown first.
            SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
            HWND page = CurrentPage(sheet);
            SetDlgItemTextA(page, IDC_SERVER_NAME, "127.0.0.1");
            SetDlgItemTextA(page, IDC_SERVER_USER, "ann");
            SetDlgItemTextA(page, IDC_SERVER_PASSWORD, "secret");
            PressSheetButton(sheet, PSBTN_OK);
            // The lines are read only after the sheet has gone, when the new account has reached
            // the list.
            WaitUntilGone(sheet);
            lines = ListLines(dialog);
            selected = SelectedLine(dialog);
            enabledAfter = ButtonsEnabled(dialog);
            ClickButton(dialog, IDC_ACCOUNTS_CLOSE);
        });
    EXPECT_FALSE(enabledAtFirst);
    EXPECT_EQ(lines, Lines{"POP3 Mail Account"});
    EXPECT_EQ(selected, "POP3 Mail Account");
    EXPECT_TRUE(enabledAfter);
    ASSERT_EQ(g_accounts.GetCount(), 1u);
    // The cast gives null for an account of another kind, which the next line catches before the
    // fields are read.
    const auto* account = dynamic_cast<const CPop3Account*>(AccountAt(g_accounts, 0));
    ASSERT_NE(account, nullptr);
    EXPECT_STREQ(account->MailServer, "127.0.0.1");
    EXPECT_STREQ(account->Profile, "ann");
    EXPECT_STREQ(account->MailPassword, "secret");
    EXPECT_EQ(account->MailVendor, 9);
    EXPECT_EQ(account->MailServerSecurity, TlsImplicit) << "a new account starts with TLS";
}

// A renamed account's line moves to its name's place and stays selected.
TEST_F(AccountsDialogTest, RenamingMovesTheLineHelpOpensItsTopicAndEscapeClosesLikeClose)
{
    CCountingAccount* alpha = Add("Alpha");
    CCountingAccount* beta = Add("Beta");
    CHelpRecorder help;
    Lines lines;
    std::string selected;
    int shutDownWhileOpen = 0;
    OnDialog(
        [&](HWND dialog)
        {
            // Read while the dialog is open: one shutdown for each account makes 2.
            shutDownWhileOpen = alpha->shutDown + beta->shutDown;
            SelectLine(dialog, IDC_ACCOUNTS_LIST, 0);
            PostClick(dialog, IDC_ACCOUNTS_PROPERTIES);
            HWND sheet = WaitForOwnDialog("Alpha Properties");
            SetDlgItemTextA(CurrentPage(sheet), IDC_ACCOUNT_NAME, "Zulu");
            PressSheetButton(sheet, PSBTN_OK);
            WaitUntilGone(sheet);
            lines = ListLines(dialog);
            selected = SelectedLine(dialog);
            // Help comes before closing, so the script also shows that the dialog goes on working
            // afterwards.
            ClickButton(dialog, IDC_HELP_BUTTON);
            // A dialog turns Escape into the command IDCANCEL, which is posted here directly.
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_EQ(lines, (Lines{"Beta", "Zulu"}));
    EXPECT_EQ(selected, "Zulu");
    EXPECT_EQ(shutDownWhileOpen, 2);
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0].topic, 13u);
    // Checked after the dialog has returned. One call for each account makes 2, also for the
    // renamed one and although the dialog was left by Escape.
    EXPECT_EQ(alpha->initialised + beta->initialised, 2) << "closing initialises every account again";
    // Only the dialog's line moved; the renamed account keeps its place in the list.
    EXPECT_EQ(AccountNames(), (std::vector<std::string>{"Zulu", "Beta"}));
}

// The accounts to start with, the line to remove and the button pressed in the question, then what
// must be left: the lines, the selected one and whether the buttons still work.
struct CRemoveCase
{
    const char* name;
    std::vector<const char*> accounts;
    int removedLine;
    int answer;
    Lines lines;
    std::string selected;
    bool buttonsEnabled;
};

class AccountsDialogRemoveTest : public AccountsDialogTest, public testing::WithParamInterface<CRemoveCase>
{
};

TEST_P(AccountsDialogRemoveTest, RemovingAsksThenSelectsTheLineAtItsPlace)
{
    const CRemoveCase& c = GetParam();
    for (const char* name : c.accounts)
        Add(name);
    std::string question;
    Lines lines;
    std::string selected;
    bool enabled = false;
    OnDialog(
        [&](HWND dialog)
        {
            SelectLine(dialog, IDC_ACCOUNTS_LIST, c.removedLine);
            PostClick(dialog, IDC_ACCOUNTS_REMOVE);
            HWND box = WaitForOwnDialog(kProgramCaption);
            question = MessageBoxText(box);
            // A message box takes a WM_COMMAND with a button's id as a press of that button, so
            // one line serves for both OK and Cancel.
            PostMessageA(box, WM_COMMAND, c.answer, 0);
            WaitUntilGone(box);
            lines = ListLines(dialog);
            selected = SelectedLine(dialog);
            enabled = ButtonsEnabled(dialog);
            ClickButton(dialog, IDC_ACCOUNTS_CLOSE);
        });
    EXPECT_EQ(question, "Delete selected Account?");
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(enabled, c.buttonsEnabled);
    // The account list must shrink with the lines, and stay whole when the question is cancelled.
    EXPECT_EQ(AccountNames().size(), c.lines.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, AccountsDialogRemoveTest, testing::Values(
    CRemoveCase{"First", {"A", "B", "C"}, 0, IDOK, {"B", "C"}, "B", true},
    CRemoveCase{"Last", {"A", "B", "C"}, 2, IDOK, {"A", "B"}, "B", true},
    CRemoveCase{"Only", {"A"}, 0, IDOK, {}, "", false},
    CRemoveCase{"Cancelled", {"A", "B"}, 1, IDCANCEL, {"A", "B"}, "B", true}),
    [](const testing::TestParamInfo<CRemoveCase>& param) { return std::string(param.param.name); });
// clang-format on

class AccountsCommandTest : public MainWindowFixture
{
  protected:
    AccountsCommandTest() : MainWindowFixture("AccountsCommandTest") {}
};

// The fixture's profile holds the test account; the dialog removes it.
TEST_F(AccountsCommandTest, OpensWithTheClockStoppedAndSavesTheListOnceClosed)
{
    g_dispatch.currentIcon = IconAt(g_icons, 0)->id;
    bool flagged = false;
    bool clockStopped = false;
    {
        CSheetUser user(kAccountsCaption,
                        [&](HWND dialog)
                        {
                            // Both states are read inside the script because they hold only while
                            // the dialog is open; the checks after the block expect the flag to be
                            // cleared again.
                            flagged = g_dispatch.accountsOpen != FALSE;
                            clockStopped = g_dispatch.busy > 0;
                            // No line is selected first: the dialog opens with one selected, so
                            // Remove works at once.
                            PostClick(dialog, IDC_ACCOUNTS_REMOVE);
                            AnswerOwnMessageBox(kProgramCaption);
                            ClickButton(dialog, IDC_ACCOUNTS_CLOSE);
                        });
        // Sent, so it returns only when the command is done, with the dialog closed. The profile
        // can be read straight afterwards.
        SendMessageA(window, WM_COMMAND, IDM_ACCOUNTS, 0);
    }
    EXPECT_TRUE(flagged);
    EXPECT_TRUE(clockStopped);
    EXPECT_FALSE(g_dispatch.accountsOpen);
    EXPECT_TRUE(TimerWasRunning(kClockTimer));
    // Starts at 1 so that a value never read could not pass for the expected 0.
    DWORD count = 1;
    DWORD size = sizeof count;
    const std::string accounts = std::string(g_start.settingsKey) + "\\Accounts";
    ASSERT_EQ(SHGetValueA(HKEY_CURRENT_USER, accounts.c_str(), "Count", nullptr, &count, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(count, 0u);
}
