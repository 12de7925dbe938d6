// The main window in process: its start-up, commands, timers and shutdown.
#include "app/MainWindow.h"
#include "accounts/AccountList.h"
#include "accounts/DialComponent.h"
#include "accounts/Pop3Account.h"
#include "app/Application.h"
#include "base/ActivityLog.h"
#include "resources/resource.h"
#include "tests/win/MainWindowFixture.h"
#include "tray/IconList.h"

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

    // An empty log gives an empty text, so a comparison fails instead of reading through a null
    // pointer.
    static std::string NewestLine() { return g_activityLog.Newest() ? g_activityLog.Newest()->text : ""; }

    static bool QuitPosted()
    {
        MSG message;
        // PM_REMOVE takes the quit message out, so asking a second time gives false.
        return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    }
};

// Suspending and the shutdown call Shutdown on every account.
class CAccountFailingShutdown : public CPop3Account
{
  public:
    // The exception must be caught inside the program; the tests see it as the line "Out of memory
    // error".
    int Shutdown() override { throw std::bad_alloc(); }
};

// The start-up calls Initialise on every account.
class CAccountFailingInitialise : public CPop3Account
{
  public:
    int Initialise() override { throw std::bad_alloc(); }
};

// Whether an account list was saved in the profile: it writes the Count.
bool AccountsCounted(const std::string& settingsKey)
{
    HKEY accounts = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (settingsKey + "\\Accounts").c_str(), 0, KEY_READ, &accounts) !=
        ERROR_SUCCESS)
        return false;
    // With no buffers passed, the call only tells whether the value exists. A key without Count is
    // reported as not saved.
    const bool counted =
        RegQueryValueExA(accounts, "Count", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(accounts);
    return counted;
}

class MainWindowFailureTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Added after the window is created, so the start-up never meets this account.
        g_accounts.AddTail(static_cast<CListItem*>(new CAccountFailingShutdown));
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        // The accounts go last: destroying the window runs the shutdown, which still walks
        // g_accounts.
        DeleteAccounts(g_accounts);
    }
};

} // namespace

TEST_F(MainWindowTest, CreationLogsTheStartAndStartsTheClock)
{
    EXPECT_EQ(g_mainWindow, window);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(NewestLine(), "Quorbinet started.");
    // Asking also stops the clock, so this check comes last.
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
    // Empties the queue first, so that a WM_QUIT found afterwards can only come from this exit.
    DrainMessages();
    Command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(g_dispatch.exiting);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(MainWindowFailureTest, CommandThatThrowsIsLoggedAndTheWindowGoesOn)
{
    Command(IDM_SUSPEND);
    EXPECT_EQ(NewestLine(), "Out of memory error");
    // This second command un-suspends, so the first must have set the suspended flag although the
    // account threw.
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

// What a start-up that failed had loaded may be only part of the accounts.
// Windows sends a window whose creation failed WM_DESTROY, which runs the
// shutdown; Wine sends only WM_NCDESTROY.
TEST(MainWindowStartUpTest, StartUpThatThrowsFailsTheWindowAndSavesNoAccounts)
{
    // The fixture cannot serve here, as its SetUp demands a window. The test therefore repeats
    // that set-up and, at its end, the clearing.
    CCurrentTestProfile profile("FailedStartUp");
    g_dispatch = CDispatchState{};
    g_activityLog.Clear();
    g_instance = GetModuleHandleA(nullptr);
    RegisterMainWindowClass(g_instance); // fails harmlessly when already registered
    // In the list before the window is created, so that the start-up reaches it and throws.
    g_accounts.AddTail(static_cast<CListItem*>(new CAccountFailingInitialise));

    HWND window = CreateMainWindow(g_instance, g_start.windowTitle);

    EXPECT_EQ(window, nullptr);
    EXPECT_STREQ(g_activityLog.Newest()->text, "Out of memory error");
    // Saving at this point would replace the user's stored list with whatever part had been
    // loaded.
    EXPECT_FALSE(AccountsCounted(profile.SettingsKey()));
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        ;
    DeleteAccounts(g_accounts);
    DeleteAllIcons();
    g_mainWindow = nullptr;
}

TEST_F(MainWindowTest, TrayCallbackSetsTheCurrentIconAndTheHoldTimer)
{
    TrayNotify(7, WM_MOUSEMOVE);
    EXPECT_EQ(g_dispatch.currentIcon, 7u);

    TrayNotify(3, WM_LBUTTONDOWN);
    EXPECT_EQ(g_dispatch.currentIcon, 3u);
    TrayNotify(3, WM_LBUTTONUP);
    // TimerWasRunning would itself have stopped a running timer, so the press is repeated below
    // without a release to show that it does start one.
    EXPECT_FALSE(TimerWasRunning(kHoldTimer)) << "releasing the button within the second stops the timer";

    TrayNotify(3, WM_LBUTTONDOWN);
    EXPECT_TRUE(TimerWasRunning(kHoldTimer));
}

TEST(DialComponentTest, FailedCreationIsLoggedAndTriedAgainAtTheNextNeed)
{
    // S_FALSE, for a thread that has COM already, passes too and needs the closing CoUninitialize
    // just the same.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // The call hands back the manifest name used before, which is put back at the end for later
    // tests.
    const char* const manifest = UseDialComponentManifest("Missing.manifest");
    g_activityLog.Clear();

    EXPECT_EQ(DialComponent(), nullptr);
    ASSERT_NE(g_activityLog.Newest(), nullptr);
    EXPECT_STREQ(g_activityLog.Newest()->text, "Unable to create KVRAS");
    EXPECT_EQ(g_activityLog.errorFlag, 1);

    // With the log emptied, the same line can only come from a second attempt: the failure is not
    // remembered.
    g_activityLog.Clear();
    EXPECT_EQ(DialComponent(), nullptr);
    ASSERT_NE(g_activityLog.Newest(), nullptr);
    EXPECT_STREQ(g_activityLog.Newest()->text, "Unable to create KVRAS");

    ReleaseDialComponent(); // nothing was created: nothing to release
    UseDialComponentManifest(manifest);
    CoUninitialize();
}
