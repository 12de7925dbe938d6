// Timer 1 around what pumps messages of its own: the busy scopes nest, and
// while the program's modal dialogs and message boxes are up the clock is
// stopped and a scheduled minute starts no check.
#include "app/MainWindow.h"

#include "app/CheckCommands.h"
#include "base/TextHelpers.h"
#include "resources/resource.h"
#include "schedule/Schedule.h"
#include "tests/core/TestSupport.h"
#include "tests/win/HelpRecorder.h"
#include "tests/win/MainWindowFixture.h"
#include "tray/IconList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace
{

class BusyScopeTest : public MainWindowFixture
{
  protected:
    BusyScopeTest() : MainWindowFixture("BusyScopeTest") {}
};

} // namespace

TEST_F(BusyScopeTest, NestedScopesRestartTheClockOnlyWhenTheOutermostEnds)
{
    {
        const CBusyScope outer;
        EXPECT_EQ(g_dispatch.busy, 1u);
        {
            const CBusyScope inner;
            EXPECT_EQ(g_dispatch.busy, 2u);
        }
        EXPECT_EQ(g_dispatch.busy, 1u);
        EXPECT_FALSE(TimerWasRunning(kClockTimer)) << "the inner scope's end started the clock";
    }
    EXPECT_EQ(g_dispatch.busy, 0u);
    EXPECT_TRUE(TimerWasRunning(kClockTimer));
}

TEST_F(BusyScopeTest, ClockThatWasStoppedOrAProgramThatExitsStaysWithoutIt)
{
    ASSERT_TRUE(TimerWasRunning(kClockTimer)); // and now it is stopped, as during start-up
    {
        const CBusyScope busy;
    }
    EXPECT_FALSE(TimerWasRunning(kClockTimer));

    SetTimer(window, kClockTimer, 1000, nullptr);
    {
        const CBusyScope busy;
        g_dispatch.exiting = TRUE;
    }
    EXPECT_FALSE(TimerWasRunning(kClockTimer));
}

namespace
{

// What the probe saw while the window it waited for was up.
struct CModalSeen
{
    bool shown = false;
    bool clockRan = true;
    std::uint32_t busy = 0;
    bool checkedByClock = true;
};

// Waits, on the test's own thread and so inside the modal loop of whatever a
// command shows, for a window of this thread with the caption; then reads the
// clock, lets a scheduled minute come and closes the window with Cancel.
class CModalProbe
{
  public:
    CModalProbe(HWND mainWindow, const char* caption)
    {
        active = this;
        owner = mainWindow;
        awaited = caption;
        timer = SetTimer(nullptr, 0, 50, OnTick);
    }
    ~CModalProbe()
    {
        KillTimer(nullptr, timer);
        active = nullptr;
    }
    CModalProbe(const CModalProbe&) = delete;
    CModalProbe& operator=(const CModalProbe&) = delete;

    CModalSeen seen;

  private:
    static BOOL CALLBACK MatchCaption(HWND window, LPARAM found)
    {
        char caption[128] = "";
        GetWindowTextA(window, caption, sizeof caption);
        if (!IsWindowVisible(window) || active->awaited != caption)
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND modal = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), MatchCaption, reinterpret_cast<LPARAM>(&modal));
        if (modal == nullptr || active->seen.shown)
            return;
        active->Look();
        PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
    }

    void Look()
    {
        seen.shown = true;
        seen.clockRan = KillTimer(owner, kClockTimer) != FALSE;
        seen.busy = g_dispatch.busy;
        // The first seconds of the current minute, which an entry for every
        // minute of the day has due.
        const BOOL firstCheck = g_dispatch.firstCheck;
        CheckByClock(owner, std::time(nullptr) / 60 * 60);
        seen.checkedByClock = g_dispatch.firstCheck != firstCheck;
    }

    static CModalProbe* active;
    HWND owner = nullptr;
    std::string awaited;
    UINT_PTR timer = 0;
};

CModalProbe* CModalProbe::active = nullptr;

struct CModalCase
{
    const char* name;
    void (*arrange)(CTrayIcon& icon);
    UINT command;
    const char* caption;
};

const CModalCase kModalCases[] = {
    {"AboutBox", [](CTrayIcon&) {}, IDM_ABOUT, "Quorbinet"},
    {"PasswordPromptOfRunMailProgram",
     [](CTrayIcon& icon)
     {
         icon.PromptRunMailCompose = 1;
         CopyText(icon.Password, "Secret", sizeof icon.Password);
     },
     IDM_RUN_MAIL_PROGRAM, "Quorbinet Password Requried"},
    {"MessageBoxOfRunMailProgram",
     [](CTrayIcon& icon) { CopyText(icon.DefaultAccount, "Gone", sizeof icon.DefaultAccount); },
     IDM_RUN_MAIL_PROGRAM, "Quorbinet"},
    {"MessageBoxOfHelpTopics", [](CTrayIcon&) {}, IDM_HELP_TOPICS, "Quorbinet"},
};

class ModalCommandTest : public BusyScopeTest, public testing::WithParamInterface<CModalCase>
{
  protected:
    void SetUp() override
    {
        BusyScopeTest::SetUp();
        CScheduleEntry everyMinute;
        everyMinute.Interval = 1;
        g_schedule.Append(everyMinute);
    }

    void TearDown() override
    {
        g_schedule.Clear();
        BusyScopeTest::TearDown();
    }

    // The help contents cannot be opened, so "&Help Topics..." says so.
    CHelpRecorder help{FALSE};
};

} // namespace

TEST_P(ModalCommandTest, ClockStopsWhileItIsUpAndRunsAgainAfterwards)
{
    CTrayIcon* icon = IconAt(g_icons, 0);
    ASSERT_NE(icon, nullptr);
    g_dispatch.currentIcon = icon->id;
    GetParam().arrange(*icon);

    CModalSeen seen;
    {
        CModalProbe probe(window, GetParam().caption);
        SendMessageA(window, WM_COMMAND, GetParam().command, 0);
        seen = probe.seen;
    }

    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.clockRan);
    EXPECT_GE(seen.busy, 1u);
    EXPECT_FALSE(seen.checkedByClock) << "a scheduled minute started a check";
    EXPECT_EQ(g_dispatch.busy, 0u);
    EXPECT_TRUE(TimerWasRunning(kClockTimer));
}

INSTANTIATE_TEST_SUITE_P(Commands, ModalCommandTest, testing::ValuesIn(kModalCases), CaseName());
