// Checks of the real program against the tests' Dovecot and the tests' own
// mail system: the profile's
// accounts are written as the program stores them, "checknow" is handed to
// the running copy by a second start, and what the check did is read from
// the copy's activity log window.
#include "accounts/AccountList.h"
#include "accounts/ImapAccount.h"
#include "accounts/MapiAccount.h"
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

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

constexpr int kLogText = 2153;
constexpr char kLogTitle[] = "Quorbinet Activity Log";

std::string UniqueName(const char* base)
{
    return std::string(base) + std::to_string(GetCurrentProcessId());
}

std::string Message(const char* subject, const char* date)
{
    return std::string("From: Ann <ann@example.org>\r\nSubject: ") + subject + "\r\nDate: " + date +
           "\r\n\r\nThe body.\r\n";
}

std::string TimeStampOf(const char* date)
{
    char stamp[kTimeStampSize];
    ConvertHeaderDate(stamp, date);
    return stamp;
}

// The texts of the log window's lines, oldest first, without their stamps.
Lines LogLinesOldestFirst(const std::string& windowText)
{
    Lines lines;
    std::size_t start = 0;
    while (start < windowText.size())
    {
        std::size_t end = windowText.find("\r\n", start);
        if (end == std::string::npos)
            end = windowText.size();
        const std::string line = windowText.substr(start, end - start);
        const std::size_t text = line.find("] ");
        lines.push_back(text == std::string::npos ? line : line.substr(text + 2));
        start = end + 2;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

long Occurrences(const Lines& lines, const std::string& line)
{
    return static_cast<long>(std::count(lines.begin(), lines.end(), line));
}

// The values of one account of the profile. A MAPI account logs on to the
// tests' mail system with the user as its profile.
struct CAccountValues
{
    const char* name;
    const char* server;
    unsigned short port;
    std::string user;
    std::string password;
    const char* lastInbox;
    std::uint32_t stayLoggedOn;
    std::int32_t kind = MailSystemPop3;
};

class CheckProgramTest : public testing::Test
{
  protected:
    // The profile's accounts, its empty schedule (so that the clock starts no
    // check) and its log level, then the running copy.
    void Start(const std::vector<CAccountValues>& accountValues, std::uint32_t logLevel = LogNormal,
               int checkOnStart = 0, std::uint32_t socketTimeoutSecs = 10)
    {
        CItemList accounts(true);
        for (const CAccountValues& values : accountValues)
            accounts.AddTail(MakeAccount(values));
        const std::string key = profile.SettingsKey();
        CSchedule schedule;
        schedule.CheckOnStart = checkOnStart;
        auto settings = OpenRegistryKey(HKEY_CURRENT_USER, key.c_str(), true);
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(SaveAccounts(accounts, *settings));
        ASSERT_TRUE(schedule.Save(*settings, g_activityLog));
        WriteDword(*settings, "LogOnlyErrors", logLevel);
        WriteDword(*settings, "SocketTimeoutSecs", socketTimeoutSecs);

        running = std::make_unique<CProgramRun>(profile.Argument());
        mainWindow = running->WaitForMainWindow(profile);
        ASSERT_NE(mainWindow, nullptr);
    }

    void TearDown() override
    {
        if (running != nullptr && mainWindow != nullptr)
        {
            EXPECT_TRUE(ExitProgram(*running, mainWindow));
        }
    }

    static CMailAccount* MakeAccount(const CAccountValues& values)
    {
        if (values.kind == MailSystemMapi)
        {
            auto* mapi = new CMapiAccount;
            std::strcpy(mapi->Name, values.name);
            std::strcpy(mapi->MapiDLL, kTestMailSystem);
            std::strcpy(mapi->Profile, values.user.c_str());
            std::strcpy(mapi->LastInbox, values.lastInbox);
            mapi->StayLoggedOn = values.stayLoggedOn;
            return mapi;
        }
        if (values.kind == MailSystemImap)
            return FilledAccount<CImapAccount>(values);
        return FilledAccount<CPop3Account>(values);
    }

    template <typename Account> static CMailAccount* FilledAccount(const CAccountValues& values)
    {
        auto* account = new Account;
        std::strcpy(account->Name, values.name);
        std::strcpy(account->MailServer, values.server);
        account->Port = values.port;
        std::strcpy(account->Profile, values.user.c_str());
        std::strcpy(account->MailPassword, values.password.c_str());
        std::strcpy(account->LastInbox, values.lastInbox);
        account->StayLoggedOn = values.stayLoggedOn;
        return account;
    }

    void Forward(const char* word)
    {
        CProgramRun forward(profile.Argument() + " " + word);
        DWORD code = 1;
        ASSERT_TRUE(forward.WaitForExit(&code));
        EXPECT_EQ(code, 0u);
    }

    // The log lines written since the last call. The copy answers during a
    // check, so its log may open before the command handed to it is done:
    // the window's text holds all that the command wrote once it has stayed
    // the same for a while.
    Lines LinesAfter(const char* word)
    {
        CloseLog();
        Forward(word);
        Forward("viewlog");
        HWND log = running->WaitForWindow("#32770", kLogTitle);
        EXPECT_NE(log, nullptr);
        const Lines all = LogLinesOldestFirst(SettledText(GetDlgItem(log, kLogText)));
        const Lines added(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return added;
    }

    static std::string SettledText(HWND control)
    {
        constexpr int kSettledPolls = 15;
        std::string text = WindowText(control);
        for (int same = 0, polls = 0; same < kSettledPolls && polls < 300; ++polls)
        {
            Sleep(100);
            const std::string now = WindowText(control);
            same = now == text ? same + 1 : 0;
            text = now;
        }
        return text;
    }

    void CloseLog()
    {
        HWND log = running->WaitForWindow("#32770", kLogTitle, 0);
        if (log == nullptr)
            return;
        PostMessageA(log, WM_COMMAND, IDCANCEL, 0);
        for (int waited = 0; IsWindow(log) && waited < 500; ++waited)
            Sleep(20);
        ASSERT_FALSE(IsWindow(log));
    }

    // Whether the main window answers a message within 2 seconds.
    bool Answers() const
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
    }

    CTestMailServer server = CTestMailServer::FromEnvironment();
    CTestProfile profile{UniqueName("check")};
    std::unique_ptr<CProgramRun> running;
    HWND mainWindow = nullptr;
    std::size_t seen = 0;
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

} // namespace
