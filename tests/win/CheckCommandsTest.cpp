// Which accounts the main window's checks take: Check Now, the accounts of
// its submenu and the clock. The accounts' servers refuse every connection, so
// a check shows up in the log as its "Checking for mail on" lines.
#include "app/CheckCommands.h"

#include "accounts/AccountList.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "base/ActivityLog.h"
#include "protocols/MailSocket.h"
#include "schedule/Schedule.h"
#include "settings/GlobalSettings.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/TestSupport.h"
#include "tests/mapi/TestMailFolder.h"
#include "tray/IconList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{

using Names = std::vector<std::string>;

constexpr char kChecking[] = "Checking for mail on ";

// The accounts that the checks since the log was cleared looked at, in order.
Names CheckedAccounts()
{
    Names names;
    for (const std::string& text : LogLinesNewestFirst())
        if (text.rfind(kChecking, 0) == 0)
            names.insert(names.begin(), text.substr(sizeof kChecking - 1));
    return names;
}

// Monday, 2 March 2026, at the local time given.
std::time_t LocalTime(int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 2;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

class CheckCommandsTest : public LoopbackTest
{
  protected:
    CheckCommandsTest() : LoopbackTest(LogNormal) {}

    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The clock that the checks stop and start again.
        g_mainWindow =
            CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(g_mainWindow, nullptr);
        g_dispatch = CDispatchState{};
        g_schedule.Clear();
        port = UnusedLoopbackPort();
        for (const char* name : {"A", "B", "C"})
            AddAccount(name);
    }

    void TearDown() override
    {
        DeleteAccounts(g_accounts);
        DeleteAllIcons();
        g_schedule.Clear();
        g_dispatch = CDispatchState{};
        DestroyWindow(g_mainWindow);
        g_mainWindow = nullptr;
        LoopbackTest::TearDown();
    }

    void AddAccount(const char* name)
    {
        auto* account = new CPop3Account;
        std::strcpy(account->Name, name);
        std::strcpy(account->MailServer, "127.0.0.1");
        account->Port = port;
        g_accounts.AddTail(account);
    }

    // The current icon; without names it shows all accounts. Hidden while it
    // has no new mail, so that it never reaches the notification area.
    CTrayIcon* AddIcon(const Names& names)
    {
        auto* icon = new CTrayIcon;
        icon->HideIconIfNoNew = 1;
        icon->AllMailSystems = names.empty() ? 1 : 0;
        for (const std::string& name : names)
            icon->AddAccountName(name.c_str());
        g_icons.AddTail(static_cast<CListItem*>(icon));
        g_dispatch.currentIcon = icon->id;
        return icon;
    }

    unsigned short port = 0;
};

struct CCheckNowCase
{
    const char* name;
    Names iconNames;
    Names checked;
};

// clang-format off
const CCheckNowCase checkNowCases[] = {
    {"AllAccountsIcon",           {},                 {"A", "B", "C"}},
    {"IconsAccountsInTheirOrder", {"C", "A"},         {"C", "A"}},
    {"NameOfNoAccountIsSkipped",  {"Missing", "B"},   {"B"}},
};
// clang-format on

class CheckNowTest : public CheckCommandsTest, public testing::WithParamInterface<CCheckNowCase>
{
};

TEST_P(CheckNowTest, ChecksTheCurrentIconsAccounts)
{
    AddIcon(GetParam().iconNames);
    CheckNow(nullptr);
    EXPECT_EQ(CheckedAccounts(), GetParam().checked);
    EXPECT_EQ(g_dispatch.firstCheck, FALSE);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckNowTest, testing::ValuesIn(checkNowCases), CaseName());

TEST_F(CheckCommandsTest, CheckNowDoesNothingWhileSuspendedOrWithoutTheIcon)
{
    const CTrayIcon* icon = AddIcon({});
    g_dispatch.suspended = TRUE;
    CheckNow(nullptr);
    g_dispatch.suspended = FALSE;
    g_dispatch.currentIcon = icon->id + 1;
    CheckNow(nullptr);
    EXPECT_EQ(CheckedAccounts(), Names{});
    EXPECT_EQ(g_dispatch.firstCheck, TRUE);
}

// Commands reach the main window inside a check, whose waits run the
// messages: none of them starts a second check, nor one after Exit.
TEST_F(CheckCommandsTest, NoCheckStartsInsideARunningCheckOrAfterExit)
{
    AddIcon({});
    for (BOOL* flag : {&g_dispatch.checking, &g_dispatch.exitAfterCheck})
    {
        *flag = TRUE;
        CheckNow(nullptr);
        CheckMenuAccount(nullptr, 0);
        *flag = FALSE;
    }
    EXPECT_EQ(CheckedAccounts(), Names{});
    EXPECT_EQ(g_dispatch.firstCheck, TRUE);
}

TEST_F(CheckCommandsTest, CheckWithoutAccountsSaysSo)
{
    AddIcon({});
    DeleteAccounts(g_accounts);
    CheckNow(nullptr);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{"No accounts are set up."});
}

struct CMenuCase
{
    const char* name;
    Names iconNames;
    unsigned position;
    Names checked;
};

// clang-format off
const CMenuCase menuCases[] = {
    {"PositionInTheAccountList",     {},              1, {"B"}},
    {"PositionInTheIconsNames",      {"C", "A"},      1, {"A"}},
    {"PositionPastTheEnd",           {"C", "A"},      2, {}},
    {"NameOfNoAccount",              {"Missing"},     0, {}},
    {"PositionPastTheAccountList",   {},              3, {}},
};
// clang-format on

class MenuAccountTest : public CheckCommandsTest, public testing::WithParamInterface<CMenuCase>
{
};

TEST_P(MenuAccountTest, ChecksTheOneAccount)
{
    AddIcon(GetParam().iconNames);
    CheckMenuAccount(nullptr, GetParam().position);
    EXPECT_EQ(CheckedAccounts(), GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuAccountTest, testing::ValuesIn(menuCases), CaseName());

struct CClockCase
{
    const char* name;
    std::time_t now;
    bool suspended;
    Names checked;
};

CScheduleEntry OnceNaming(const CScheduleTime& at, const Names& names)
{
    CScheduleEntry entry;
    entry.EventType = EventOnce;
    entry.TimeOnce = at;
    entry.CheckAllMailSystems = 0;
    for (const std::string& name : names)
        entry.AddAccount(name.c_str());
    return entry;
}

// Entries at 10:00am for B and C and for C, one at 10:40am for A, and one
// every 10 minutes for all accounts from 10:30am to 11:00am.
const CClockCase clockCases[] = {
    {"DueEntriesCheckEachOfTheirAccountsOnce", LocalTime(10, 0, 0), false, {"B", "C"}},
    {"EntryForAllAccounts", LocalTime(10, 30, 0), false, {"A", "B", "C"}},
    {"EntryForAllAccountsBesideANamedOneChecksAll", LocalTime(10, 40, 0), false, {"A", "B", "C"}},
    {"FirstTickAfterASkippedSecondZero", LocalTime(10, 0, 1), false, {"B", "C"}},
    {"NotLaterInTheMinute", LocalTime(10, 0, 2), false, {}},
    {"NothingDue", LocalTime(10, 1, 0), false, {}},
    {"NotWhileSuspended", LocalTime(10, 0, 0), true, {}},
};

class ClockCheckTest : public CheckCommandsTest, public testing::WithParamInterface<CClockCase>
{
};

TEST_P(ClockCheckTest, ChecksWhatTheScheduleHasDue)
{
    g_schedule.Append(OnceNaming(CScheduleTime(10, 0, 1), {"B", "C"}));
    g_schedule.Append(OnceNaming(CScheduleTime(10, 0, 1), {"C"}));
    g_schedule.Append(OnceNaming(CScheduleTime(10, 40, 1), {"A"}));
    CScheduleEntry interval;
    interval.TimeStart = CScheduleTime(10, 30, 1);
    interval.TimeStop = CScheduleTime(11, 0, 1);
    g_schedule.Append(interval);
    g_dispatch.suspended = GetParam().suspended ? TRUE : FALSE;

    CheckByClock(nullptr, GetParam().now);

    EXPECT_EQ(CheckedAccounts(), GetParam().checked);
}

// The check still runs, over no account: it does not fall back to all.
TEST_F(CheckCommandsTest, AnEntryNamingOnlyADeletedAccountChecksNone)
{
    g_schedule.Append(OnceNaming(CScheduleTime(10, 0, 1), {"Deleted"}));
    CheckByClock(nullptr, LocalTime(10, 0, 0));
    EXPECT_EQ(CheckedAccounts(), Names{});
    EXPECT_EQ(g_dispatch.firstCheck, FALSE);
}

TEST_F(CheckCommandsTest, EachMinuteIsEvaluatedOnce)
{
    CScheduleEntry everyMinute;
    everyMinute.Interval = 1;
    everyMinute.IntervalType = IntervalMinutes;
    g_schedule.Append(everyMinute);
    CheckByClock(nullptr, LocalTime(10, 0, 0));
    EXPECT_EQ(g_dispatch.firstCheck, FALSE);
    g_dispatch.firstCheck = TRUE;
    CheckByClock(nullptr, LocalTime(10, 0, 1));
    EXPECT_EQ(g_dispatch.firstCheck, TRUE) << "a second tick in the same minute starts no check";
    CheckByClock(nullptr, LocalTime(10, 1, 0));
    EXPECT_EQ(g_dispatch.firstCheck, FALSE);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockCheckTest, testing::ValuesIn(clockCases), CaseName());

struct CResumeCase
{
    const char* name;
    // The minute the clock last evaluated before the sleep.
    std::time_t lastEvaluated;
    std::time_t woke;
    Names checked;
};

// An entry at 10:00am for B and C, one every minute for A from 10:10am to
// 10:30am.
const CResumeCase resumeCases[] = {
    {"MissedEntryRunsOneCheck", LocalTime(9, 59, 0), LocalTime(10, 5, 30), {"B", "C"}},
    {"ManyMissedMinutesRunOneCheck", LocalTime(10, 5, 0), LocalTime(10, 40, 30), {"A"}},
    {"BothMissedStillOneCheck", LocalTime(9, 0, 0), LocalTime(10, 40, 30), {"B", "C", "A"}},
    {"NothingMissedNoCheck", LocalTime(10, 31, 0), LocalTime(10, 40, 30), {}},
    {"WokeInTheMinuteLastEvaluatedNoCheck", LocalTime(10, 0, 0), LocalTime(10, 0, 30), {}},
};

class ResumeTest : public CheckCommandsTest, public testing::WithParamInterface<CResumeCase>
{
};

TEST_P(ResumeTest, RunsOneCheckOfWhatTheSleepMissed)
{
    g_schedule.Append(OnceNaming(CScheduleTime(10, 0, 1), {"B", "C"}));
    CScheduleEntry everyMinute = OnceNaming(CScheduleTime(10, 10, 1), {"A"});
    everyMinute.EventType = EventInterval;
    everyMinute.Interval = 1;
    everyMinute.IntervalType = IntervalMinutes;
    everyMinute.TimeStart = CScheduleTime(10, 10, 1);
    everyMinute.TimeStop = CScheduleTime(10, 30, 1);
    g_schedule.Append(everyMinute);
    g_dispatch.clockMinute = GetParam().lastEvaluated / 60;

    const std::time_t woke = GetParam().woke;
    ResumeFromSleep(woke);
    CheckByClock(nullptr, woke + 1);
    EXPECT_EQ(CheckedAccounts(), Names{}) << "the network gets a moment to come back";
    for (int second = 2; second < 29; ++second)
        CheckByClock(nullptr, woke + second);

    EXPECT_EQ(CheckedAccounts(), GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeTest, testing::ValuesIn(resumeCases), CaseName());

// The quiet check writes nothing of its own; that it ran shows in the
// first-check flag, which every check clears.
TEST_F(CheckCommandsTest, WithNothingDueTheMapiAccountsThatStayLoggedOnAreCheckedQuietly)
{
    CheckByClock(nullptr, LocalTime(10, 1, 0));
    EXPECT_EQ(g_dispatch.firstCheck, TRUE) << "no MAPI account, no check";

    auto* mapi = new CMapiAccount;
    std::strcpy(mapi->Name, "Local");
    g_accounts.AddTail(mapi);
    CheckByClock(nullptr, LocalTime(10, 2, 0));
    EXPECT_EQ(g_dispatch.firstCheck, FALSE);
    EXPECT_EQ(CheckedAccounts(), Names{});
}

// The local check reads the session that the account keeps from its start
// and tells only that it found new mail.
TEST_F(CheckCommandsTest, TheLocalMapiCheckReadsTheKeptSession)
{
    CTestMailFolder folder;
    folder.AddMessage("1", "Subject: waiting\nDate: 2003/07/01 11:01\n\nText\n");
    auto* mapi = new CMapiAccount;
    std::strcpy(mapi->Name, "Local");
    std::strcpy(mapi->MapiDLL, kTestMailSystem);
    std::strcpy(mapi->Profile, folder.Profile().c_str());
    g_accounts.AddTail(mapi);
    ASSERT_EQ(mapi->Initialise(), 1);

    CheckByClock(nullptr, LocalTime(10, 2, 0));

    EXPECT_EQ(LogLinesNewestFirst(), Names{"Local MAPI check found new mail"});
    EXPECT_EQ(folder.JournalOf("MAPILog"), Names{"MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION -> session 1"});
    mapi->Shutdown();
}

} // namespace
