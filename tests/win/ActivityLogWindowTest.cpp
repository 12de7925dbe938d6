// The log window, driven in process by messages.
#include "app/Application.h"
#include "app/LogWindow.h"
#include "base/ActivityLog.h"
#include "base/Clock.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "tests/core/TestSupport.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/HelpRecorder.h"
#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <ctime>
#include <string>
#include <vector>

namespace
{

// Handles what is queued and returns without waiting for more. The window is looked up for each
// message because the one before may have closed it. A message taken by IsDialogMessageA is
// already handled and must not be dispatched again.
void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (ActivityLogWindow() != nullptr && IsDialogMessageA(ActivityLogWindow(), &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Looked up on each call, since the window may have been closed and opened again in between.
HWND Control(int id)
{
    return GetDlgItem(ActivityLogWindow(), id);
}

// The click is sent, so its handler has finished on return; pumping then lets anything it posted
// take effect before the test looks.
void Click(int id)
{
    SendMessageA(Control(id), BM_CLICK, 0, 0);
    PumpMessages();
}

std::string LogText()
{
    return WindowText(Control(IDC_LOG_TEXT));
}

// The line as the window must show it, for the newest entry of that text.
std::string ShownLine(const char* text)
{
    // Starts at the newest entry, so when a text was logged twice the later time is used.
    for (const CLogEntry* entry = g_activityLog.Newest(); entry != nullptr; entry = entry->next)
    {
        if (std::string(entry->text) != text)
            continue;
        char stamp[32];
        std::tm local{};
        // A time that cannot be converted gives an empty stamp, and the line begins "[] ". The
        // buffer is reset because strftime leaves its content undefined when it returns 0.
        if (!LocalTimeOf(entry->time, local) ||
            std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M", &local) == 0)
            stamp[0] = '\0';
        return "[" + std::string(stamp) + "] " + text + "\r\n";
    }
    // No real line looks like this, so the comparison fails and its message names the missing
    // entry.
    return "(no entry " + std::string(text) + ")";
}

RECT WindowRect(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
}

bool IsTopmost(HWND window)
{
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Where the window must open, from the shell's own answer.
POINT PlaceBesideTaskbar(HWND window)
{
    // The desktop window covers the primary screen.
    const RECT screen = WindowRect(GetDesktopWindow());
    APPBARDATA taskbar = {};
    taskbar.cbSize = sizeof taskbar;
    // Without a taskbar the whole screen takes its place, which LogWindowPosition answers by
    // centring the window.
    if (!SHAppBarMessage(ABM_GETTASKBARPOS, &taskbar))
        taskbar.rc = screen;
    const RECT rect = WindowRect(window);
    // The size comes from the real window, so this must be called after it is shown. It checks
    // that the window uses LogWindowPosition; the arithmetic itself is tested by
    // LogWindowPositionTest.
    return LogWindowPosition(screen, taskbar.rc, SIZE{rect.right - rect.left, rect.bottom - rect.top});
}

} // namespace

// Each test has a settings profile of its own and starts with an empty log,
// the default settings and the window closed.
class ActivityLogWindowTest : public testing::Test
{
  protected:
    // Log and settings are global, so each test starts by putting them back. The log is cleared
    // before the window is attached to it.
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        g_settings = CGlobalSettings();
        g_activityLog.Clear();
        AttachLogWindow();
    }

    void TearDown() override
    {
        if (ActivityLogWindow() != nullptr)
            DestroyWindow(ActivityLogWindow());
        // Messages left over from this window are handled now, or the next test's pump would get
        // them.
        PumpMessages();
        // The view is taken off before the log is cleared, so clearing has no window to tell.
        g_activityLog.SetView(nullptr);
        g_activityLog.Clear();
        g_settings = CGlobalSettings();
    }

    CCurrentTestProfile profile{"logwindow"};
    CHelpRecorder help;
};

TEST_F(ActivityLogWindowTest, ShowOpensTheWindowBesideTheTaskbarWithTheLinesNewestFirst)
{
    g_activityLog.Add("Quorbinet started.");
    g_activityLog.AddError("Unable to connect to server mail.example.");
    g_activityLog.Add("Check completed. Total New mail count now 0.");

    ShowLogWindow(GetDesktopWindow());
    PumpMessages();

    HWND window = ActivityLogWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(WindowText(window), "Quorbinet Activity Log");
    EXPECT_EQ(LogText(), ShownLine("Check completed. Total New mail count now 0.") +
                             ShownLine("Unable to connect to server mail.example.") +
                             ShownLine("Quorbinet started."));
    const POINT expected = PlaceBesideTaskbar(window);
    EXPECT_EQ(WindowRect(window).left, expected.x);
    EXPECT_EQ(WindowRect(window).top, expected.y);
}

TEST_F(ActivityLogWindowTest, HelpButtonOpensTopic11AndF1TheControlsTopic)
{
    ShowLogWindow(GetDesktopWindow());
    Click(IDC_HELP_BUTTON);
    // The request Windows sends for F1 is built by hand, with the text control as the one that has
    // the focus.
    HELPINFO request{};
    request.cbSize = sizeof request;
    request.iContextType = HELPINFO_WINDOW;
    request.iCtrlId = IDC_LOG_TEXT;
    request.hItemHandle = Control(IDC_LOG_TEXT);
    SendMessageA(ActivityLogWindow(), WM_HELP, 0, reinterpret_cast<LPARAM>(&request));

    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
    EXPECT_EQ(help.calls[0].topic, 11u);
    EXPECT_EQ(help.calls[1].command, static_cast<UINT>(HH_TP_HELP_WM_HELP));
    // The table for HTML Help is made of pairs, a control's id and then its topic; the topic
    // expected here is the id plus 0x50000.
    EXPECT_EQ(help.calls[1].controlTopics, (std::vector<DWORD>{IDC_LOG_TEXT, IDC_LOG_TEXT + 0x50000}));
    EXPECT_NE(ActivityLogWindow(), nullptr) << "help leaves the window open";
}

TEST_F(ActivityLogWindowTest, ShowOfTheOpenWindowBringsItForwardWhereItIs)
{
    ShowLogWindow(GetDesktopWindow());
    HWND window = ActivityLogWindow();
    ASSERT_NE(window, nullptr);
    // Moved away from its place beside the taskbar, so that a second placing would show as a
    // changed rectangle. The zero width and height are ignored because of SWP_NOSIZE.
    SetWindowPos(window, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const RECT before = WindowRect(window);

    ShowLogWindow(GetDesktopWindow());
    PumpMessages();

    // The same handle shows that the window was kept, not closed and opened anew.
    EXPECT_EQ(ActivityLogWindow(), window);
    EXPECT_TRUE(IsTopmost(window));
    const RECT after = WindowRect(window);
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(ActivityLogWindowTest, NewLineGoesToTheTopOfTheOpenWindow)
{
    g_activityLog.Add("older");
    ShowLogWindow(GetDesktopWindow());
    ASSERT_NE(ActivityLogWindow(), nullptr);
    // Taken before the new lines, to show that they neither move nor resize the window.
    const RECT before = WindowRect(ActivityLogWindow());

    g_activityLog.Add("newer");
    g_activityLog.AddError("newest");
    PumpMessages();

    EXPECT_EQ(LogText(), ShownLine("newest") + ShownLine("newer") + ShownLine("older"));
    EXPECT_TRUE(IsTopmost(ActivityLogWindow()));
    EXPECT_TRUE(IsWindowVisible(ActivityLogWindow()));
    const RECT after = WindowRect(ActivityLogWindow());
    EXPECT_TRUE(EqualRect(&before, &after));
}

// A long check with the window open must not grow its text without end.
TEST_F(ActivityLogWindowTest, TheOpenWindowKeepsToTheLogsBoundWhenOlderLinesAreDropped)
{
    // Fills the log exactly to its bound, so that the single line added after the window opens is
    // the one that makes it drop older ones.
    for (std::uint32_t number = 1; number <= kMaxLogLines; ++number)
        g_activityLog.Add(("line " + std::to_string(number)).c_str());
    ShowLogWindow(GetDesktopWindow());
    ASSERT_NE(ActivityLogWindow(), nullptr);

    g_activityLog.Add("one too many");
    PumpMessages();

    std::string expected;
    std::size_t lines = 0;
    char line[kLogLineSize];
    // The expected text is built from the log as it stands after the drop, so the window must have
    // lost the same lines. The count includes the entry that tells of the dropping.
    for (const CLogEntry* entry = g_activityLog.Newest(); entry != nullptr; entry = entry->next, ++lines)
    {
        FormatLogLine(*entry, line);
        expected += line;
    }
    EXPECT_EQ(lines, kLogLinesAfterDrop);
    EXPECT_NE(expected.find("] Older lines were dropped"), std::string::npos);
    // The text is longer than the driver's WindowText reads.
    HWND text = Control(IDC_LOG_TEXT);
    // One more than the length, for the nul that GetWindowTextA writes; its return value leaves
    // the nul out, and the resize cuts it off.
    std::string shown(static_cast<std::size_t>(GetWindowTextLengthA(text)) + 1, '\0');
    shown.resize(static_cast<std::size_t>(GetWindowTextA(text, &shown[0], static_cast<int>(shown.size()))));
    // Compared with == so that a failure prints the two lengths rather than both long texts.
    EXPECT_TRUE(shown == expected) << "the window shows " << shown.size() << " characters, the log "
                                   << expected.size();
    EXPECT_TRUE(IsTopmost(ActivityLogWindow()));
}

TEST_F(ActivityLogWindowTest, ClearEmptiesTheWindowAndTheLogAndEndsTheErrorState)
{
    g_activityLog.AddError("failed");
    ShowLogWindow(GetDesktopWindow());
    ASSERT_NE(ActivityLogWindow(), nullptr);

    Click(IDC_LOG_CLEAR);

    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(g_activityLog.Newest(), nullptr);
    EXPECT_EQ(g_activityLog.errorFlag, 0);

    // Clearing must leave the window attached: the next line appears, and without the old one.
    g_activityLog.Add("after clearing");
    PumpMessages();
    EXPECT_EQ(LogText(), ShownLine("after clearing"));
}

TEST_F(ActivityLogWindowTest, CopyPutsTheWholeTextOnTheClipboardAndLeavesNothingSelected)
{
    g_activityLog.Add("first");
    g_activityLog.Add("second");
    ShowLogWindow(GetDesktopWindow());
    ASSERT_NE(ActivityLogWindow(), nullptr);
    // Emptied first, so that any text found later was put there by Copy. It is closed again before
    // the click because only one window at a time can have the clipboard open.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();

    Click(IDC_LOG_COPY);

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    // Copied while the clipboard is open: the memory belongs to the clipboard, so it is unlocked
    // but not freed, and the pointer must not be used after closing.
    const std::string copied = text != nullptr ? text : "(no text)";
    if (text != nullptr)
        GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(copied, ShownLine("second") + ShownLine("first"));

    // The two start out different, so a message that set neither would fail the check; equal ends
    // mean an empty selection.
    DWORD start = 1;
    DWORD end = 0;
    SendMessageA(Control(IDC_LOG_TEXT), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, end);
}

TEST_F(ActivityLogWindowTest, ErrorLineOpensTheClosedWindowOnlyWhenAsked)
{
    // Three steps separate the two conditions: an error with the setting off, a plain line with it
    // on, then an error with it on. Only the last may open the window. Each step is pumped first,
    // so a posted opening would have happened before the check.
    g_settings.ShowEachError = 0;
    g_activityLog.AddError("unseen error");
    PumpMessages();
    EXPECT_EQ(ActivityLogWindow(), nullptr);

    g_settings.ShowEachError = 1;
    g_activityLog.Add("info");
    PumpMessages();
    EXPECT_EQ(ActivityLogWindow(), nullptr);

    g_activityLog.AddError("shown error");
    PumpMessages();
    HWND window = ActivityLogWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    // Lines logged while the window was closed are shown as well, since the log keeps them without
    // it.
    EXPECT_EQ(LogText(), ShownLine("shown error") + ShownLine("info") + ShownLine("unseen error"));
    const POINT expected = PlaceBesideTaskbar(window);
    EXPECT_EQ(WindowRect(window).left, expected.x);
    EXPECT_EQ(WindowRect(window).top, expected.y);
}

// The ways a user closes the window; each ends in the Close command.
struct CloseCase
{
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*close)(HWND window);
};

// The key goes through IsDialogMessageA, as in a message loop, because that is where a dialog
// turns Escape into its cancel command. Sent straight to the control, the key would miss that
// step. Only a message the dialog does not take is dispatched.
void PressEscapeIn(HWND window, int controlId)
{
    MSG message = {};
    message.hwnd = GetDlgItem(window, controlId);
    message.message = WM_KEYDOWN;
    message.wParam = VK_ESCAPE;
    if (!IsDialogMessageA(window, &message))
        DispatchMessageA(&message);
}

class LogWindowCloseTest : public ActivityLogWindowTest, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(LogWindowCloseTest, DestroysTheWindowAndForgetsIt)
{
    g_activityLog.Add("kept");
    ShowLogWindow(GetDesktopWindow());
    HWND window = ActivityLogWindow();
    ASSERT_NE(window, nullptr);

    GetParam().close(window);
    PumpMessages();

    // The handle must be dead and the program's own record of it cleared, or the next
    // ShowLogWindow would try to bring a missing window forward. The log itself outlives its
    // window.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ActivityLogWindow(), nullptr);
    EXPECT_EQ(std::string(g_activityLog.Newest()->text), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LogWindowCloseTest,
    testing::Values(CloseCase{"CloseButton", [](HWND window)
                              { SendMessageA(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0); }},
                    CloseCase{"CloseBox",
                              [](HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                    CloseCase{"EscapeInTheText", [](HWND window) { PressEscapeIn(window, IDC_LOG_TEXT); }},
                    CloseCase{"EscapeOnTheCheckBox",
                              [](HWND window) { PressEscapeIn(window, IDC_LOG_SHOW_EACH_ERROR); }}),
    CaseName());

// The setting before the window opens, the number of clicks on the check box, the setting after
// closing, and whether closing should write it to the profile. Two clicks from 0 end at 0 again,
// so nothing is to be written: what counts is the difference from the start, not that the box was
// clicked.
struct CheckBoxCase
{
    const char* name;
    std::uint32_t showEachError;
    int clicks;
    std::uint32_t expected;
    bool saved;
};

class LogWindowCheckBoxTest : public ActivityLogWindowTest, public testing::WithParamInterface<CheckBoxCase>
{
  protected:
    // The stored ShowEachError, or -1 when the profile holds none.
    long long StoredShowEachError() const
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, profile.SettingsKey().c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return -1;
        DWORD value = 0;
        DWORD size = sizeof value;
        const LONG result =
            RegQueryValueExA(key, "ShowEachError", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? value : -1;
    }
};

TEST_P(LogWindowCheckBoxTest, ClosingSavesTheSettingOnlyWhenChanged)
{
    const CheckBoxCase& c = GetParam();
    // Set before the window opens, because the check box takes its state from the setting then.
    g_settings.ShowEachError = c.showEachError;
    ShowLogWindow(GetDesktopWindow());
    ASSERT_NE(ActivityLogWindow(), nullptr);
    EXPECT_EQ(IsDlgButtonChecked(ActivityLogWindow(), IDC_LOG_SHOW_EACH_ERROR) == BST_CHECKED,
              c.showEachError != 0);

    for (int i = 0; i < c.clicks; ++i)
        Click(IDC_LOG_SHOW_EACH_ERROR);
    // Closes the window through its Close button; the setting and the profile are looked at only
    // afterwards.
    Click(IDCANCEL);

    EXPECT_EQ(ActivityLogWindow(), nullptr);
    EXPECT_EQ(g_settings.ShowEachError, c.expected);
    EXPECT_EQ(StoredShowEachError(), c.saved ? static_cast<long long>(c.expected) : -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogWindowCheckBoxTest,
                         testing::Values(CheckBoxCase{"OffUnchanged", 0, 0, 0, false},
                                         CheckBoxCase{"OnUnchanged", 1, 0, 1, false},
                                         CheckBoxCase{"TurnedOn", 0, 1, 1, true},
                                         CheckBoxCase{"TurnedOff", 1, 1, 0, true},
                                         CheckBoxCase{"TurnedOnAndOffAgain", 0, 2, 0, false}),
                         CaseName());

// The rectangle of the taskbar alone decides the side; no edge is named to LogWindowPosition.
struct PlacementCase
{
    const char* name;
    RECT taskbar;
    POINT expected;
};

class LogWindowPositionTest : public testing::TestWithParam<PlacementCase>
{
};

// A 1024 x 768 screen with a 28-pixel taskbar and a window of 390 x 260.
TEST_P(LogWindowPositionTest, PlacesTheWindowBesideTheTaskbar)
{
    const RECT screen{0, 0, 1024, 768};
    // At the bottom the window sits right and above the bar: x is 1024 - 390 = 634, y is 740 - 260
    // = 480. With the bar on the right, x is 996 - 390 = 606 and y is 768 - 260 = 508.
    const POINT at = LogWindowPosition(screen, GetParam().taskbar, SIZE{390, 260});
    EXPECT_EQ(at.x, GetParam().expected.x);
    EXPECT_EQ(at.y, GetParam().expected.y);
}

// In the last case the taskbar equals the screen and the window is centred: (1024 - 390) / 2 = 317
// and (768 - 260) / 2 = 254.
INSTANTIATE_TEST_SUITE_P(Sides, LogWindowPositionTest,
                         testing::Values(PlacementCase{"Bottom", RECT{0, 740, 1024, 768}, POINT{634, 480}},
                                         PlacementCase{"Top", RECT{0, 0, 1024, 28}, POINT{634, 28}},
                                         PlacementCase{"Right", RECT{996, 0, 1024, 768}, POINT{606, 508}},
                                         PlacementCase{"Left", RECT{0, 0, 28, 768}, POINT{28, 508}},
                                         PlacementCase{"NoneCentres", RECT{0, 0, 1024, 768},
                                                       POINT{317, 254}}),
                         CaseName());

TEST(LogWindowPositionOddSizeTest, CentringTakesIntegerHalves)
{
    // Screen and window are both odd in size. Halving each first gives 511 - 195 = 316 and 383 -
    // 130 = 253; halving the differences, 632 and 506, gives the same.
    const POINT at = LogWindowPosition(RECT{0, 0, 1023, 767}, RECT{0, 0, 1023, 767}, SIZE{391, 261});
    EXPECT_EQ(at.x, 316);
    EXPECT_EQ(at.y, 253);
}
