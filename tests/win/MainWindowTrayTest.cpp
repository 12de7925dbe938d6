// The main window and its icons: start-up shows the default icon, the clock
// and the notification-area callbacks update and acknowledge them, a
// restarted taskbar gets them back, and shutdown takes them away.
#include "app/Application.h"
#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "base/ActivityLog.h"
#include "check/MessageList.h"
#include "notify/NotificationSet.h"
#include "resources/resource.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/MainWindowFixture.h"
#include "tray/IconList.h"
#include "tray/TrayShell.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{

class MainWindowTrayTest : public MainWindowFixture
{
  protected:
    MainWindowTrayTest() : MainWindowFixture("TrayTest") {}

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_EQ(g_icons.GetCount(), 1u);
        // Borrowed from g_icons. It stays valid after the window is destroyed, until TearDown
        // deletes the icons.
        icon = IconAt(g_icons, 0);
    }

    bool IsInShell(const CTrayIcon& trayIcon)
    {
        NOTIFYICONDATAA record = MakeTrayRecord(window, trayIcon.id, nullptr);
        // Asks by trying a modification, which the shell refuses for an icon it does not hold
        // under this window and id.
        return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
    }

    static void AddNewMessage()
    {
        // The message passes to g_messages; the fixture's TearDown removes it by its account.
        auto* message = new CMessageInfo;
        message->SetAccount("Work");
        message->SetUid("1");
        message->state = MessageNew;
        AddMessage(g_messages, message);
    }

    CTrayIcon* icon = nullptr;
};

} // namespace

TEST_F(MainWindowTrayTest, StartUpShowsTheDefaultIcon)
{
    EXPECT_STREQ(icon->Name, "New Icon");
    EXPECT_EQ(icon->AllMailSystems, 1u);
    EXPECT_EQ(icon->notInTray, 0u);
    EXPECT_TRUE(IsInShell(*icon));
    const std::string label = g_start.mailboxLabel;
    EXPECT_EQ(std::string(icon->tip), label + ": [New Icon] No new mail.");
}

TEST_F(MainWindowTrayTest, UpdateRequestAndClockFollowTheCounts)
{
    // The count is set directly, so no mail check has to run before the icon is updated.
    icon->newCount = 1;
    SendMessageA(window, WM_UPDATE_ICONS, 0, 0);
    EXPECT_EQ(icon->shownImage, icon->images[TrayImageNew]);

    icon->SetAcknowledged(0);
    // Each tick draws the current phase and then advances it. The first draws phase 0 and leaves
    // 1; the second draws the alternate image for phase 1 and leaves 0.
    SendMessageA(window, WM_TIMER, kClockTimer, 0);
    EXPECT_EQ(icon->blinkPhase, 1u) << "the tick advances the blinking after the update";
    SendMessageA(window, WM_TIMER, kClockTimer, 0);
    EXPECT_EQ(icon->shownImage, icon->images[TrayImageNewAlternate]);
    EXPECT_EQ(icon->blinkPhase, 0u);
}

// A click acknowledges: blinking, the repeats and the new state all end,
// and holding the button starts the envelope's timer.
TEST_F(MainWindowTrayTest, LeftButtonAcknowledgesNewMail)
{
    AddNewMessage();
    icon->newCount = 1;
    icon->SetAcknowledged(0);
    // A minute is too long to elapse during the test, so the timer can end only by being stopped.
    // The flag is set with it, as the two must agree.
    SetTimer(window, kRepeatTimer, 60000, nullptr);
    g_notifications.repeatTimerRunning = true;

    TrayNotify(icon->id, WM_LBUTTONDOWN);
    EXPECT_EQ(icon->blinking, 0u);
    EXPECT_EQ(icon->acknowledged, 1u);
    EXPECT_EQ(MessageAt(g_messages, 0)->state, MessageAnnounced);
    EXPECT_FALSE(TimerWasRunning(kRepeatTimer));
    EXPECT_FALSE(g_notifications.repeatTimerRunning);
    EXPECT_TRUE(TimerWasRunning(kHoldTimer));
    // Acknowledging ends the blinking but not the count: newCount is still 1, so the plain
    // new-mail image stays.
    EXPECT_EQ(icon->shownImage, icon->images[TrayImageNew]);
}

TEST_F(MainWindowTrayTest, RightButtonAcknowledgesAndUpdatesTheIcon)
{
    AddNewMessage();
    icon->newCount = 3;
    icon->SetAcknowledged(0);

    // The tray menu that follows holds this thread until it is cancelled.
    std::thread closer(
        [this]
        {
            // Looks every 20 ms for at most 500 tries, about ten seconds, so the thread ends even
            // if no menu appears.
            for (int tries = 0; tries < 500; ++tries, Sleep(20))
            {
                HWND menu = FindWindowA("#32768", nullptr);
                // "#32768" is the window class of every menu on the desktop, so one that belongs
                // to another process must be passed over.
                if (menu != nullptr && OwnsWindow(GetCurrentProcessId(), menu) && IsWindowVisible(menu))
                {
                    // Cancelling the owner's mode closes the menu, which lets the TrayNotify call
                    // below return.
                    SendMessageA(window, WM_CANCELMODE, 0, 0);
                    return;
                }
            }
        });
    TrayNotify(icon->id, WM_RBUTTONDOWN);
    // Joined before any check: a std::thread destroyed while still joinable ends the whole
    // program.
    closer.join();
    EXPECT_EQ(icon->blinking, 0u);
    EXPECT_EQ(MessageAt(g_messages, 0)->state, MessageAnnounced);
    EXPECT_NE(std::string(icon->tip).find("You have 3 new messages."), std::string::npos) << icon->tip;
}

TEST_F(MainWindowTrayTest, DoubleClickSendsTheIconsMouseCommand)
{
    // Viewing the log has an effect that is easy to see, a window that exists or not. TearDown
    // closes it.
    icon->DoubleClickCommand = MouseViewLog;
    TrayNotify(icon->id + 1000, WM_LBUTTONDBLCLK);
    EXPECT_EQ(ActivityLogWindow(), nullptr) << "no icon of that id: nothing runs";

    TrayNotify(icon->id, WM_LBUTTONDBLCLK);
    EXPECT_NE(ActivityLogWindow(), nullptr);
}

TEST_F(MainWindowTrayTest, RestartedTaskbarGetsTheIconsBack)
{
    ASSERT_TRUE(IsInShell(*icon));
    // Removes the icon from the shell behind the program's back, as a restart of the taskbar does;
    // the icon object itself is not told.
    TrayDelete(window, icon->id);
    ASSERT_FALSE(IsInShell(*icon));

    // Registering the same text gives the same message number throughout the session, so this is
    // the number the window listens for.
    SendMessageA(window, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(IsInShell(*icon));
    EXPECT_EQ(icon->notInTray, 0u);
}

TEST_F(MainWindowTrayTest, ShutdownTakesTheIconsOutOfTheNotificationArea)
{
    ASSERT_TRUE(IsInShell(*icon));
    const HWND destroyed = window;
    DestroyWindow(window);
    // The icon object outlives the window, so its flag can still be read here.
    EXPECT_EQ(icon->notInTray, 1u);
    NOTIFYICONDATAA record = MakeTrayRecord(destroyed, icon->id, nullptr);
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &record));
}
