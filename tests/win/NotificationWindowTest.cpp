// The notification window: its texts, the cascade of one pass, the text box
// that follows the window's size, and which window the keyboard goes to.
#include "notify/NotificationWindow.h"

#include "protocols/MessageInfo.h"
#include "resources/resource.h"
#include "tests/driver/ProgramDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Opens real notification windows inside the test process and checks them through plain Win32
// calls. Show opens a window on the fixture's message and takes its handle from
// ActiveNotificationWindow, so a test can read, resize or close it. SetUp fills that message and
// restarts the cascade, which keeps positions independent of earlier tests. TearDown destroys
// whatever a test left open.
class NotificationWindowTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        message.SetAuthor("Ann & Bob");
        message.SetSubject("Minutes");
        message.SetDate("2003/07/01 10:00:00");
        message.SetAccount("Home");
        RestartNotificationCascade();
    }

    void TearDown() override
    {
        for (HWND window : opened)
        {
            // A test may have closed its windows itself, and their handles are still in the list.
            if (IsWindow(window))
                DestroyWindow(window);
        }
    }

    HWND Show(const char* templ)
    {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(ShowNotificationWindow(nullptr, message, templ));
        HWND window = ActiveNotificationWindow();
        opened.push_back(window);
        return window;
    }

    static RECT Frame(HWND window)
    {
        RECT frame{};
        GetWindowRect(window, &frame);
        return frame;
    }

    CMessageInfo message;
    std::vector<HWND> opened;
};

// %A, %N and %S become author, account and subject, and %% becomes a single percent sign. The
// received time loses its seconds.
TEST_F(NotificationWindowTest, ShowsTheMessageAndTheExpandedTextUnquoted)
{
    HWND window = Show("Mail from %A on %N: \"%S\" 100%%");

    EXPECT_EQ(WindowText(window), "Quorbinet Notification");
    EXPECT_EQ(WindowText(GetDlgItem(window, IDC_NOTIFY_FROM)), "Ann & Bob");
    EXPECT_EQ(WindowText(GetDlgItem(window, IDC_NOTIFY_SUBJECT)), "Minutes");
    EXPECT_EQ(WindowText(GetDlgItem(window, IDC_NOTIFY_RECEIVED)), "2003/07/01 10:00");
    EXPECT_EQ(WindowText(GetDlgItem(window, IDC_NOTIFY_TEXT)),
              "Mail from Ann & Bob on Home: \"Minutes\" 100%");
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(NotificationWindowTest, WindowsOfOnePassCascadeAndTheNextPassStartsAgain)
{
    const int step = GetSystemMetrics(SM_CYCAPTION);
    // On a 1920 by 1080 screen with a caption height of 23, the corners are (480, 270), (503, 293)
    // and (526, 316).
    const POINT start = {GetSystemMetrics(SM_CXSCREEN) / 4, GetSystemMetrics(SM_CYSCREEN) / 4};
    std::vector<POINT> corners;
    for (int i = 0; i < 3; ++i)
    {
        const RECT frame = Frame(Show(nullptr));
        corners.push_back({frame.left, frame.top});
    }
    // The three windows stay open, so the next corner must come from the restart and not from a
    // free position.
    RestartNotificationCascade();
    const RECT again = Frame(Show(nullptr));

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(corners[i].x, start.x + i * step) << "window " << i;
        EXPECT_EQ(corners[i].y, start.y + i * step) << "window " << i;
    }
    EXPECT_EQ(again.left, start.x);
    EXPECT_EQ(again.top, start.y);
}

TEST_F(NotificationWindowTest, TextBoxKeepsItsMarginsWhenTheWindowIsResized)
{
    HWND window = Show("text");
    HWND text = GetDlgItem(window, IDC_NOTIFY_TEXT);
    const auto margins = [&]
    {
        RECT box{};
        GetWindowRect(text, &box);
        // GetWindowRect gives screen coordinates. Mapping the rectangle as two points makes it
        // comparable with the client area, whose origin is (0, 0).
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
        RECT client{};
        GetClientRect(window, &client);
        return std::vector<long>{box.left, box.top, client.right - box.right, client.bottom - box.bottom};
    };
    const std::vector<long> before = margins();
    const RECT frame = Frame(window);

    // The resize is handled before this call returns, so the margins can be measured at once.
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + 120, frame.bottom - frame.top + 80,
                 SWP_NOMOVE | SWP_NOZORDER);

    const std::vector<long> after = margins();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    // With a left margin of 10 and a client width grown from 300 to 420, the box must end at 410.
    EXPECT_EQ(after[2], before[0]) << "the right margin is the left one";
    EXPECT_EQ(after[3], before[0]) << "the bottom margin is the left one";
}

TEST_F(NotificationWindowTest, ClosingTheActiveWindowLeavesNoneActive)
{
    HWND first = Show("one");
    HWND second = Show("two");
    ASSERT_EQ(ActiveNotificationWindow(), second);

    // The inactive window goes first, to show that its end does not clear the active one.
    SendMessageA(first, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(ActiveNotificationWindow(), second) << "another window's end leaves the active one";
    SendMessageA(second, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(ActiveNotificationWindow(), nullptr);
}

} // namespace
