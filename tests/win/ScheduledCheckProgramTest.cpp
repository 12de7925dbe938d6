// The real program checks by itself when its schedule says so: a schedule
// entry due in a coming minute starts a check of the accounts it names against
// the tests' Dovecot, in that minute, with nobody asking.
#include "accounts/AccountList.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "schedule/Schedule.h"
#include "settings/RegistryStore.h"
#include "tests/core/TestMailServer.h"
#include "tests/driver/ProgramDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace
{

constexpr int kLogText = 2153;
constexpr char kLogTitle[] = "Quorbinet Activity Log";
constexpr char kCompletedLine[] = "] Check completed. Total New mail count now 1.\r\n";
// Enough for the program to start and read its schedule before the minute.
constexpr std::time_t kLeadSecs = 15;
// The check starts in the first seconds of its minute and takes a few.
constexpr std::time_t kCheckSecs = 20;

CMailAccount* MakePop3Account(const char* name, unsigned short port, const std::string& user,
                              const std::string& password)
{
    auto* account = new CPop3Account;
    std::strcpy(account->Name, name);
    std::strcpy(account->MailServer, "127.0.0.1");
    account->Port = port;
    std::strcpy(account->Profile, user.c_str());
    std::strcpy(account->MailPassword, password.c_str());
    return account;
}

// The first minute that starts at least kLeadSecs from now.
std::time_t NextDueMinute()
{
    const std::time_t now = std::time(nullptr);
    std::time_t due = (now / 60 + 1) * 60;
    if (due - now < kLeadSecs)
        due += 60;
    return due;
}

// How the log window stamps a line written in that minute: "[%Y/%m/%d %H:%M] ".
std::string LogStamp(std::time_t minute)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "[%Y/%m/%d %H:%M] ", std::localtime(&minute));
    return stamp;
}

// The log window's text once it holds line, or what it holds at the deadline.
std::string WaitForLogLine(HWND log, const char* line, std::time_t deadline)
{
    std::string text;
    do
    {
        text = WindowText(GetDlgItem(log, kLogText));
        if (text.find(line) != std::string::npos)
            break;
        Sleep(250);
    } while (std::time(nullptr) < deadline);
    return text;
}

} // namespace

TEST(ScheduledCheckProgramTest, AnEntryDueInAComingMinuteChecksItsAccountsInThatMinute)
{
    CTestMailServer server = CTestMailServer::FromEnvironment();
    CTestMailbox mailbox = server.CreateMailbox("scheduled-check", "on time");
    mailbox.Put("From: Ann <ann@example.org>\r\nSubject: due\r\nDate: Tue, 1 Jul 2003 10:00:00 +0000\r\n\r\n"
                "The body.\r\n");
    CTestProfile profile("scheduled" + std::to_string(GetCurrentProcessId()));
    const std::string key = profile.SettingsKey();

    // "Other" is not named by the entry: its server (nothing listens on port
    // 1) would log an error if it were checked.
    CItemList accounts(true);
    accounts.AddTail(MakePop3Account("Other", 1, "nobody", "none"));
    accounts.AddTail(MakePop3Account("Home", server.Pop3Port(), mailbox.User(), mailbox.Password()));

    const std::time_t due = NextDueMinute();
    CScheduleEntry entry;
    entry.EventType = EventOnce;
    ASSERT_TRUE(entry.TimeOnce.FromClock(due));
    entry.CheckAllMailSystems = 0;
    entry.AddAccount("Home");
    CSchedule schedule;
    schedule.Append(entry);
    auto settings = OpenRegistryKey(HKEY_CURRENT_USER, key.c_str(), true);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(SaveAccounts(accounts, *settings));
    ASSERT_TRUE(schedule.Save(*settings, g_activityLog));
    WriteDword(*settings, "SocketTimeoutSecs", 10);

    CProgramRun running(profile.Argument());
    HWND mainWindow = running.WaitForMainWindow(profile);
    ASSERT_NE(mainWindow, nullptr);
    CProgramRun viewLog(profile.Argument() + " viewlog");
    DWORD code = 1;
    ASSERT_TRUE(viewLog.WaitForExit(&code));
    HWND log = running.WaitForWindow("#32770", kLogTitle);
    ASSERT_NE(log, nullptr);

    const std::string text = WaitForLogLine(log, kCompletedLine, due + kCheckSecs);
    const std::string stamp = LogStamp(due);
    EXPECT_NE(text.find(stamp + "Checking for mail on Home\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(stamp + "New mail count now 1.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(kCompletedLine), std::string::npos) << text;
    EXPECT_EQ(text.find("Checking for mail on Other"), std::string::npos) << text;

    EXPECT_TRUE(ExitProgram(running, mainWindow));
}
