// Checks of the real program against the tests' Dovecot.
#include "tests/win/ProgramCheckFixture.h"

#include "accounts/AccountList.h"
#include "accounts/ImapAccount.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "protocols/HeaderDate.h"
#include "protocols/SocketStream.h"
#include "resources/resource.h"
#include "schedule/Schedule.h"
#include "settings/GlobalSettings.h"
#include "settings/RegistryStore.h"
#include "tests/core/Dialogue.h"
#include "tests/core/Pop3Dialogue.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/TestMailServer.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/mapi/TestMailFolder.h"
#include "tray/TrayIcon.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

class CheckProgramTest : public ProgramCheckFixture
{
  protected:
    CheckProgramTest() : ProgramCheckFixture("check") {}
};

const char kFirstDate[] = "Tue, 1 Jul 2003 10:00:00 +0000";
const char kSecondDate[] = "Tue, 1 Jul 2003 11:00:00 +0000";
const char kThirdDate[] = "Tue, 1 Jul 2003 12:00:00 +0000";

TEST_F(CheckProgramTest, CheckNowTellsNewFromOldAndPrunesWhatLeftTheServer)
{
    CTestMailbox mailbox = server.CreateMailbox("check-counts", "count them");
    mailbox.Put(Message("before LastInbox", kFirstDate));
    mailbox.Put(Message("at LastInbox", kSecondDate));
    const std::string third = mailbox.Put(Message("after LastInbox", kThirdDate));
    const std::string lastInbox = TimeStampOf(kSecondDate);
    Start(
        {{"Home", "127.0.0.1", server.Pop3Port(), mailbox.User(), mailbox.Password(), lastInbox.c_str(), 0}});

    // The first check takes the messages' own dates: one before LastInbox is
    // old, one at LastInbox is new.
    const Lines first = LinesAfter("checknow");
    EXPECT_EQ(first, (Lines{"Quorbinet started.", "Checking for mail on Home", "New mail count now 2.",
                            "Check completed. Total New mail count now 2."}));

    // Met again, the new ones stay new (announced); one that arrived since,
    // whatever its date, takes the check's time and is new as well.
    mailbox.Put(Message("arrived later", "Fri, 1 Jan 1999 00:00:00 +0000"));
    const Lines second = LinesAfter("checknow");
    EXPECT_EQ(second, (Lines{"Checking for mail on Home", "New mail count now 3.",
                             "Check completed. Total New mail count now 3."}));

    ASSERT_TRUE(mailbox.Remove(third));
    const Lines afterRemoval = LinesAfter("checknow");
    EXPECT_EQ(afterRemoval, (Lines{"Checking for mail on Home", "New mail count now 2.",
                                   "Check completed. Total New mail count now 2."}));
}

// Wine has no Dial-Up Networking: the component beside the program is found,
// and its reason for the failed dial is logged.
TEST_F(CheckProgramTest, AnAccountOverDialUpIsNotCheckedWithoutItsConnection)
{
    Start({{"Dialled", "127.0.0.1", 1, "ann", "secret", "", 0, MailSystemPop3, "Office"}});

    EXPECT_EQ(LinesAfter("checknow"),
              (Lines{"Quorbinet started.", "Checking for mail on Dialled", "Dialing Office",
                     "Unable to dial 'Office': there is no such entry in the Dial-Up Networking phone book.",
                     "No check."}));
}

// A message read in another client has \\Seen on the IMAP server: it is not
// new, and one that was new is gone from the count at the next check.
TEST_F(CheckProgramTest, AnImapAccountIsCheckedBesideAPop3OneAndReadMailIsNoLongerNew)
{
    CTestMailbox pop3 = server.CreateMailbox("check-beside", "by post");
    pop3.Put(Message("over POP3", kFirstDate));
    CTestMailbox imap = server.CreateMailbox("check-imap", "by imap");
    const std::string first = imap.Put(Message("first over IMAP", kFirstDate));
    imap.PutSeen(Message("read elsewhere", kSecondDate));
    imap.Put(Message("second over IMAP", kThirdDate));
    Start({{"Home", "127.0.0.1", server.Pop3Port(), pop3.User(), pop3.Password(), "", 0},
           {"Office", "127.0.0.1", server.ImapPort(), imap.User(), imap.Password(), "", 0, MailSystemImap}});

    EXPECT_EQ(LinesAfter("checknow"),
              (Lines{"Quorbinet started.", "Checking for mail on Home", "New mail count now 1.",
                     "Checking for mail on Office", "New mail count now 2.",
                     "Check completed. Total New mail count now 3."}));

    imap.MarkSeen(first);
    EXPECT_EQ(LinesAfter("checknow"),
              (Lines{"Checking for mail on Home", "New mail count now 1.", "Checking for mail on Office",
                     "New mail count now 1.", "Check completed. Total New mail count now 2."}));
    // The check read no text: what the server holds stays unread.
    EXPECT_EQ(imap.Flags(imap.Messages().back()), "");
}

// The program loads the mail system's library from beside itself, and the
// check logs on with new mail downloaded. (The account does not stay logged
// on, so that no local check of the clock can come first.)
TEST_F(CheckProgramTest, AMapiAccountIsCheckedThroughTheMailSystemsLibrary)
{
    CTestMailFolder folder;
    folder.AddMessage("1", "From: Ann\nSubject: before LastInbox\nDate: 2003/07/01 10:00\n\nText\n");
    folder.AddMessage("2", "From: Bob\nSubject: after LastInbox\nDate: 2003/07/01 12:00\n\nText\n");
    Start({{"Local", "", 0, folder.Profile(), "", "2003/07/01 11:00:00", 0, MailSystemMapi}});

    EXPECT_EQ(LinesAfter("checknow"),
              (Lines{"Quorbinet started.", "Checking for mail on Local", "New mail count now 1.",
                     "Check completed. Total New mail count now 1."}));
    EXPECT_EQ(
        folder.JournalOf("MAPILog"),
        (Lines{"MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION|MAPI_FORCE_DOWNLOAD -> session 1", "MAPILogoff 1"}));
}

TEST_F(CheckProgramTest, FailedAccountsAreLoggedAndTheOthersStillChecked)
{
    CTestMailbox mailbox = server.CreateMailbox("check-failures", "the right one");
    mailbox.Put(Message("one", kFirstDate));
    std::vector<CAccountValues> accountValues = {
        {"Wrong", "127.0.0.1", server.Pop3Port(), mailbox.User(), "the wrong one", "", 0}};
    // Only with a resolver of the test's own: the name must not reach a real
    // DNS server.
    const bool privateResolver = std::getenv("QUORBINET_PRIVATE_RESOLVER") != nullptr;
    if (privateResolver)
        accountValues.push_back({"Nowhere", "no-such-host.invalid", 110, "nobody", "none", "", 0});
    accountValues.push_back(
        {"Home", "127.0.0.1", server.Pop3Port(), mailbox.User(), mailbox.Password(), "", 0});
    Start(accountValues);

    Lines expected = {
        "Quorbinet started.", "Checking for mail on Wrong",
        "POP3 Login Error: the server refused the password: \"-ERR [AUTH] Authentication failed.\". "
        "Account: Wrong."};
    if (privateResolver)
        expected.insert(expected.end(),
                        {"Checking for mail on Nowhere",
                         "Unable to connect to server no-such-host.invalid. Port 110: host not found. "
                         "Account: Nowhere."});
    expected.insert(expected.end(), {"Checking for mail on Home", "New mail count now 1."});
    EXPECT_EQ(LinesAfter("checknow"), expected);
}

// A POP3 server shows a session only the messages that were there when it
// logged in, so each check logs in again even when the account stays logged
// on; otherwise the second check would miss the second message.
TEST_F(CheckProgramTest, StayLoggedOnStillSeesMailThatArrivedAfterTheLastCheck)
{
    CTestMailbox mailbox = server.CreateMailbox("check-stay", "stay with me");
    mailbox.Put(Message("one", kFirstDate));
    Start({{"Home", "127.0.0.1", server.Pop3Port(), mailbox.User(), mailbox.Password(), "", 1}},
          LogTroubleshooting);
    const std::string user = "USER " + mailbox.User();

    const Lines first = LinesAfter("checknow");
    EXPECT_EQ(Occurrences(first, user), 1);
    EXPECT_EQ(Occurrences(first, "QUIT"), 0) << "the session stays logged on after the check";
    EXPECT_TRUE(Contains(first, "New mail count now 1."));

    mailbox.Put(Message("two", kSecondDate));
    const Lines second = LinesAfter("checknow");
    EXPECT_EQ(Occurrences(second, "QUIT"), 1);
    EXPECT_EQ(Occurrences(second, user), 1);
    EXPECT_TRUE(Contains(second, "New mail count now 2."));
    EXPECT_TRUE(Contains(second, "Check completed. Total New mail count now 2."));
}

TEST_F(CheckProgramTest, CheckOnStartupIsLoggedWhenItSucceeds)
{
    CTestMailbox mailbox = server.CreateMailbox("check-startup", "early bird");
    mailbox.Put(Message("one", kFirstDate));
    Start({{"Home", "127.0.0.1", server.Pop3Port(), mailbox.User(), mailbox.Password(), "", 0}}, LogNormal,
          1);

    const Lines lines = LinesAfter("viewlog");
    EXPECT_EQ(lines, (Lines{"Quorbinet started.", "Checking for mail on Home", "New mail count now 1.",
                            "Check completed. Total New mail count now 1.", "Check on startup."}));
}

// A server that greets and then says nothing keeps the check waiting for the
// reply to USER: the program answers all along, and Exit ends the check at
// its wait, the accounts being saved on the way out.
TEST_F(CheckProgramTest, ServerThatStallsLeavesTheProgramAnsweringAndExitEndsTheCheck)
{
    ASSERT_EQ(StartWinSock(g_activityLog), 1);
    {
        CScriptedServer stalled({"+OK ready\r\n"}, CScriptedServer::Ending::Stall);
        Start({{"Stalled", "127.0.0.1", stalled.Port(), "ann", "secret", "", 0}});
        const std::string accountsKey = profile.SettingsKey() + "\\Accounts";
        ASSERT_EQ(SHDeleteKeyA(HKEY_CURRENT_USER, accountsKey.c_str()), ERROR_SUCCESS);

        Forward("checknow");
        Sleep(1000);
        DWORD_PTR result = 0;
        EXPECT_NE(SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result), 0u);
        Forward("viewlog");
        EXPECT_NE(running->WaitForWindow("#32770", kLogTitle, 2000), nullptr);

        const DWORD exitStart = GetTickCount();
        EXPECT_TRUE(ExitProgram(*running, mainWindow));
        EXPECT_LT(GetTickCount() - exitStart, 5000u);
        mainWindow = nullptr;
    }
    StopWinSock();
    auto accounts = OpenRegistryKey(HKEY_CURRENT_USER, (profile.SettingsKey() + "\\Accounts").c_str(), false);
    ASSERT_NE(accounts, nullptr);
    std::uint32_t count = 0;
    EXPECT_TRUE(ReadDword(*accounts, "Count", count));
    EXPECT_EQ(count, 1u);
}

// The menu window of the process once it shows, or null; when asked for its
// end, null once it is gone, else HWND(1).
HWND WaitForMenuWindow(DWORD processId, bool shown)
{
    for (int tries = 0; tries < 500; ++tries, Sleep(20))
    {
        HWND menu = FindWindowA("#32768", nullptr);
        const bool showing = menu != nullptr && OwnsWindow(processId, menu) && IsWindowVisible(menu);
        if (showing == shown)
            return shown ? menu : nullptr;
    }
    return shown ? nullptr : HWND(1);
}

// A right click on the icon while the check waits for a silent server opens
// the tray menu, which the program closes as it does when the user clicks
// elsewhere.
TEST_F(CheckProgramTest, TrayMenuOpensWhileAServerStalls)
{
    ASSERT_EQ(StartWinSock(g_activityLog), 1);
    {
        CScriptedServer stalled({"+OK ready\r\n"}, CScriptedServer::Ending::Stall);
        Start({{"Stalled", "127.0.0.1", stalled.Port(), "ann", "secret", "", 0}});
        Forward("checknow");
        Sleep(1000);
        ASSERT_TRUE(Answers());

        ASSERT_NE(PostMessageA(mainWindow, WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN), 0);
        HWND menuWindow = WaitForMenuWindow(running->ProcessId(), true);
        ASSERT_NE(menuWindow, nullptr) << "the tray menu opens during the check";
        DWORD_PTR menu = 0;
        ASSERT_NE(SendMessageTimeoutA(menuWindow, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, 2000, &menu), 0u);
        EXPECT_NE(menu, 0u);
        RECT shown{};
        ASSERT_TRUE(GetWindowRect(menuWindow, &shown));
        EXPECT_GT(shown.bottom - shown.top, 0);
        EXPECT_GT(shown.right - shown.left, 0);

        DWORD_PTR cancelled = 0;
        ASSERT_NE(SendMessageTimeoutA(mainWindow, WM_CANCELMODE, 0, 0, SMTO_ABORTIFHUNG, 2000, &cancelled),
                  0u);
        EXPECT_NE(WaitForMenuWindow(running->ProcessId(), false), HWND(1)) << "the menu closes";
        EXPECT_TRUE(Answers());

        EXPECT_TRUE(ExitProgram(*running, mainWindow));
        mainWindow = nullptr;
    }
    StopWinSock();
}

// A server that sends its replies a piece at a time, each within the read
// time-out but the whole over several seconds: the check completes as with a
// quick server, the program answering all the while.
TEST_F(CheckProgramTest, SlowServerIsCheckedInFullWhileTheProgramAnswers)
{
    ASSERT_EQ(StartWinSock(g_activityLog), 1);
    {
        // clang-format off
        const CDialogue dialogue(Joined({kLogin, {
            "C: STAT",      "S: +OK 1 40",
            "C: UIDL 1",    "T: a pause", "S: +OK 1 uid-1",
            "C: TOP 1 0",   "S: +OK 40", "T: a pause", "S: Subject: slowly",
            "T: a pause",   "S: Date: Tue, 1 Jul 2003 10:00:00 +0000", "T: a pause", "S: ", "S: ."}, kQuit}));
        // clang-format on
        CScriptedServer slow(dialogue.serverChunks, CScriptedServer::Ending::Record);
        Start({{"Slow", "127.0.0.1", slow.Port(), "alice", "secret", "", 0}}, LogNormal, 0, 3);
        Forward("viewlog");
        HWND log = running->WaitForWindow("#32770", kLogTitle);
        ASSERT_NE(log, nullptr);
        Forward("checknow");

        const std::string completed = "Check completed. Total New mail count now 1.";
        std::string text;
        for (int polls = 0; polls < 300 && text.find(completed) == std::string::npos; ++polls)
        {
            ASSERT_TRUE(Answers()) << "the program answers during the check";
            Sleep(100);
            text = WindowText(GetDlgItem(log, kLogText));
        }
        EXPECT_EQ(LogLinesOldestFirst(text), (Lines{"Quorbinet started.", "Checking for mail on Slow",
                                                    "New mail count now 1.", completed}));
        EXPECT_EQ(slow.Received(), dialogue.clientText);
    }
    StopWinSock();
}

// Back from sleep, the program ends the session that the account held: its
// server sees the QUIT and the close.
TEST_F(CheckProgramTest, ResumeFromSleepEndsTheHeldSession)
{
    ASSERT_EQ(StartWinSock(g_activityLog), 1);
    {
        // clang-format off
        const CDialogue dialogue(Joined({kLogin, {
            "C: STAT",      "S: +OK 1 40",
            "C: UIDL 1",    "S: +OK 1 uid-1",
            "C: TOP 1 0",   "S: +OK 40", "S: Subject: held", "S: Date: Tue, 1 Jul 2003 10:00:00 +0000",
                            "S: ", "S: ."}, kQuit}));
        // clang-format on
        CScriptedServer held(dialogue.serverChunks, CScriptedServer::Ending::Record);
        Start({{"Held", "127.0.0.1", held.Port(), "alice", "secret", "", 1}});
        EXPECT_TRUE(Contains(LinesAfter("checknow"), "Check completed. Total New mail count now 1."));

        DWORD_PTR result = 0;
        ASSERT_NE(SendMessageTimeoutA(mainWindow, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0,
                                      SMTO_ABORTIFHUNG, 5000, &result),
                  0u);
        EXPECT_EQ(held.Received(), dialogue.clientText) << "the session ended with QUIT";
        EXPECT_TRUE(Answers());
    }
    StopWinSock();
}

// The first start of a profile without accounts, driven through the dialogs
// it shows: what the user chose there is an account of the profile, and the
// next check reads it.
class FirstStartProgramTest : public CheckProgramTest
{
  protected:
    HWND WaitForDialog(const char* caption) const { return running->WaitForWindow("#32770", caption); }

    // Waits for the dialog to go, as the program handles the button posted.
    static void Press(HWND dialog, UINT command)
    {
        PostMessageA(dialog, WM_COMMAND, command, 0);
        for (int waited = 0; waited < 500 && IsWindow(dialog); ++waited)
            Sleep(20);
    }

    // Selects the line as a click does: the list box tells its dialog.
    static void SelectLine(HWND dialog, int control, const char* text, WORD notification)
    {
        const HWND list = GetDlgItem(dialog, control);
        const LRESULT line =
            SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        ASSERT_NE(line, LB_ERR) << text;
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, notification), reinterpret_cast<LPARAM>(list));
    }

    // The main window saves the list just after the dialog has gone: the
    // value, once it is there.
    std::string StoredAccountText(const char* name) const
    {
        const std::string account = profile.SettingsKey() + "\\Accounts\\Account0";
        char text[100] = {};
        for (DWORD waited = 0; waited < kDriverTimeoutMs; waited += 20)
        {
            DWORD size = sizeof text;
            if (SHGetValueA(HKEY_CURRENT_USER, account.c_str(), name, nullptr, text, &size) == ERROR_SUCCESS)
                break;
            Sleep(20);
        }
        return text;
    }
};

// The detected programs are offered first; declining them leads to the
// Accounts dialog, where the account is made by hand.
TEST_F(FirstStartProgramTest, APop3AccountMadeInTheAccountsDialogIsSavedAndChecked)
{
    CTestMailbox mailbox = server.CreateMailbox("first-start", "set up by hand");
    mailbox.Put(Message("welcome", kFirstDate));
    Start({});

    HWND detected = WaitForDialog("Detected Mail Systems");
    ASSERT_NE(detected, nullptr);
    Press(detected, IDCANCEL);
    HWND box =
        running->WaitForMessageBox("No account was set up.\n\nSet up an account in the Accounts dialog, "
                                   "which opens now: choose \"Add...\", "
                                   "then your mail program or the kind of account (POP3, IMAP or MAPI).");
    ASSERT_NE(box, nullptr);
    Press(box, IDOK);

    HWND accounts = WaitForDialog("Accounts");
    ASSERT_NE(accounts, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(accounts, IDC_ACCOUNTS_PROPERTIES)));
    PostMessageA(accounts, WM_COMMAND, IDC_ACCOUNTS_ADD, 0);
    HWND chooser = WaitForDialog("Create New Mail Account");
    ASSERT_NE(chooser, nullptr);
    SelectLine(chooser, IDC_NEW_ACCOUNT_LIST, "POP3", LBN_DBLCLK);

    HWND sheet = WaitForDialog("POP3 Mail Account Properties");
    ASSERT_NE(sheet, nullptr);
    SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    SendDlgItemMessageA(page, IDC_SERVER_SECURITY, CB_SETCURSEL, TlsNone, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_SERVER_SECURITY, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_SERVER_SECURITY)));
    SetWindowTextA(GetDlgItem(page, IDC_SERVER_NAME), "127.0.0.1");
    SetWindowTextA(GetDlgItem(page, IDC_SERVER_PORT), std::to_string(server.Pop3Port()).c_str());
    SetWindowTextA(GetDlgItem(page, IDC_SERVER_USER), mailbox.User().c_str());
    SetWindowTextA(GetDlgItem(page, IDC_SERVER_PASSWORD), mailbox.Password().c_str());
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    for (int waited = 0; waited < 500 && IsWindow(sheet); ++waited)
        Sleep(20);
    ASSERT_FALSE(IsWindow(sheet));
    Press(accounts, IDC_ACCOUNTS_CLOSE);

    EXPECT_EQ(StoredAccountText("Name"), "POP3 Mail Account") << "saved when the dialog closed";
    EXPECT_EQ(StoredAccountText("MailServer"), "127.0.0.1");
    const Lines lines = LinesAfter("checknow");
    EXPECT_TRUE(Contains(lines, "Checking for mail on POP3 Mail Account")) << lines.size();
    EXPECT_TRUE(Contains(lines, "Check completed. Total New mail count now 1."));
}

TEST_F(FirstStartProgramTest, TheDetectedProgramChosenBecomesTheAccount)
{
    Start({});
    HWND detected = WaitForDialog("Detected Mail Systems");
    ASSERT_NE(detected, nullptr);
    SelectLine(detected, IDC_DETECTED_LIST, "MS Exchange", LBN_DBLCLK);
    HWND imported = running->WaitForMessageBox(
        "Settings imported successfully.  Please review -- you may have to fill in a password on the Mailbox "
        "Setup screen in order for Quorbinet to detect mail properly.");
    ASSERT_NE(imported, nullptr);
    Press(imported, IDOK);
    HWND sheet = WaitForDialog("MS Exchange Mail Account Properties");
    ASSERT_NE(sheet, nullptr);
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    HWND accounts = WaitForDialog("Accounts");
    ASSERT_NE(accounts, nullptr);
    Press(accounts, IDC_ACCOUNTS_CLOSE);

    EXPECT_EQ(StoredAccountText("Name"), "MS Exchange Mail Account");
}

} // namespace
