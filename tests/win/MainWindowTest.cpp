// The main window in process: its start-up, commands, timers and shutdown.
#include "app/MainWindow.h"
#include "accounts/AccountList.h"
#include "accounts/DialComponent.h"
#include "app/Application.h"
#include "base/ActivityLog.h"
#include "resources/resource.h"
#include "tests/win/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace
{

class MainWindowTest : public MainWindowFixture
{
  protected:
    MainWindowTest() : MainWindowFixture("MainWindowTest") {}

    void Command(UINT id) { SendMessageA(window, WM_COMMAND, id, 0); }

    static std::string NewestLine() { return g_activityLog.Newest() ? g_activityLog.Newest()->text : ""; }

    static bool QuitPosted()
    {
        MSG message;
        return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    }
};

// Suspending and the shutdown call Shutdown on every account.
class CAccountFailingShutdown : public CPop3Account
{
  public:
    BOOL Shutdown() override { throw std::bad_alloc(); }
};

class MainWindowFailureTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        g_accounts.AddTail(static_cast<CListItem*>(new CAccountFailingShutdown));
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        DeleteAccounts(g_accounts);
    }
};

} // namespace

TEST_F(MainWindowTest, CreationLogsTheStartAndStartsTheClock)
{
    EXPECT_EQ(g_mainWindow, window);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(NewestLine(), "Quorbinet started.");
    EXPECT_TRUE(TimerWasRunning(kClockTimer));
}

TEST_F(MainWindowTest, SuspendTogglesAndLogsEachWay)
{
    Command(IDM_SUSPEND);
    EXPECT_TRUE(g_dispatch.suspended);
    EXPECT_EQ(NewestLine(), "Quorbinet suspended.");
    Command(IDM_SUSPEND);
    EXPECT_FALSE(g_dispatch.suspended);
    EXPECT_EQ(NewestLine(), "Quorbinet un-suspended.");
}

TEST_F(MainWindowTest, ExitStopsTheClockAndEndsTheLoop)
{
    DrainMessages();
    Command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(g_dispatch.exiting);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(MainWindowTest, OptionsRestartsTheClockAfterwards)
{
    Command(IDM_OPTIONS);
    EXPECT_FALSE(g_dispatch.optionsOpen);
    EXPECT_TRUE(TimerWasRunning(kClockTimer));
}

TEST_F(MainWindowFailureTest, CommandThatThrowsIsLoggedAndTheWindowGoesOn)
{
    Command(IDM_SUSPEND);
    EXPECT_EQ(NewestLine(), "Out of memory error");
    Command(IDM_SUSPEND);
    EXPECT_EQ(NewestLine(), "Quorbinet un-suspended.");
    EXPECT_FALSE(g_dispatch.suspended);
}

TEST_F(MainWindowFailureTest, ExitEndsTheLoopEvenWhenTheShutdownThrows)
{
    DrainMessages();
    Command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(NewestLine(), "Out of memory error");
    EXPECT_TRUE(g_dispatch.exiting);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(MainWindowTest, TrayCallbackSetsTheCurrentIconAndTheHoldTimer)
{
    TrayNotify(7, WM_MOUSEMOVE);
    EXPECT_EQ(g_dispatch.currentIcon, 7u);

    TrayNotify(3, WM_LBUTTONDOWN);
    EXPECT_EQ(g_dispatch.currentIcon, 3u);
    TrayNotify(3, WM_LBUTTONUP);
    EXPECT_FALSE(TimerWasRunning(kHoldTimer)) << "releasing the button within the second stops the timer";

    TrayNotify(3, WM_LBUTTONDOWN);
    EXPECT_TRUE(TimerWasRunning(kHoldTimer));
}

TEST(DialComponentTest, FailedCreationIsLoggedAndTriedAgainAtTheNextNeed)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    g_activityLog.Clear();

    EXPECT_EQ(DialComponent(), nullptr);
    ASSERT_NE(g_activityLog.Newest(), nullptr);
    EXPECT_STREQ(g_activityLog.Newest()->text, "Unable to create KVRAS");
    EXPECT_EQ(g_activityLog.errorFlag, 1);

    g_activityLog.Clear();
    EXPECT_EQ(DialComponent(), nullptr);
    ASSERT_NE(g_activityLog.Newest(), nullptr);
    EXPECT_STREQ(g_activityLog.Newest()->text, "Unable to create KVRAS");

    ReleaseDialComponent(); // nothing was created: nothing to release
    CoUninitialize();
}
