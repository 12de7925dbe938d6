// KVRAS under Wine, the real one and the test build: what the accounts' dial-up
// operations, the phone-book list and the prompts make of it, COM error
// objects and the dialogs included.
#include "accounts/DialComponent.h"
#include "accounts/StayConnected.h"
#include "base/ActivityLog.h"
#include "base/Program.h"
#include "resources/resource.h"
#include "tests/win/DialUpFixture.h"
#include "tests/win/SheetUser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

// A combo box to fill, destroyed with the test.
class CComboBox
{
  public:
    // CBS_SORT keeps the strings in alphabetical order, so Items() does not show the order of
    // adding: Office and then Home read back as Home, Office.
    CComboBox()
        : window(CreateWindowA("COMBOBOX", "", CBS_DROPDOWNLIST | CBS_SORT | WS_POPUP, 0, 0, 200, 200,
                               nullptr, nullptr, nullptr, nullptr))
    {
    }
    ~CComboBox() { DestroyWindow(window); }
    // A copy would hold the same window handle, and the two destructors would then both destroy
    // it.
    CComboBox(const CComboBox&) = delete;
    CComboBox& operator=(const CComboBox&) = delete;

    Lines Items() const
    {
        Lines items;
        const LRESULT count = SendMessageA(window, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
        {
            // CB_GETLBTEXT is not told the size of the buffer, so an entry with its terminator has
            // to fit in these 300 bytes.
            char text[300] = {};
            SendMessageA(window, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }

    HWND window;
};

// The real component on a machine without dial-up, as Wine is.
class RealDialComponentTest : public DialUpFixture
{
  protected:
    // The manifest decides which component SetUp() loads. Journal() needs the simulated one, so
    // the tests of this class judge by the account's answers and the log.
    RealDialComponentTest() : DialUpFixture(kDialComponentManifest) {}

    CPop3Account account;
};

TEST_F(RealDialComponentTest, ListsNoPhoneBookEntries)
{
    CComboBox entries;
    // A string from before shows that the list is emptied even when no entry takes its place.
    SendMessageA(entries.window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("left over"));

    // An empty phone book counts as read: the result is true and nothing is logged, unlike a phone
    // book whose reading fails.
    EXPECT_TRUE(ListPhoneBookEntries(entries.window));
    EXPECT_EQ(entries.Items(), Lines{});
    EXPECT_EQ(g_activityLog.Newest(), nullptr);
}

TEST_F(RealDialComponentTest, FindsNothingConnected)
{
    for (std::int32_t option : {DialCheckIfConnected, DialCheckIfAnyConnected, DialBeforeChecking})
    {
        SetDialUp(account, "Office", option);
        // Both variables start at the opposite of what is expected, so a call that leaves them
        // alone fails the test.
        int usesDialUp = 0;
        int connected = 1;
        // 1 means that the state could be found out, here "not connected"; a failed query gives 0
        // instead.
        EXPECT_EQ(account.GetConnectionState(&usesDialUp, &connected), 1) << option;
        EXPECT_EQ(usesDialUp, 1);
        EXPECT_EQ(connected, 0);
    }
    EXPECT_EQ(g_activityLog.Newest(), nullptr);
}

TEST_F(RealDialComponentTest, DiallingFailsWithTheComponentsReason)
{
    SetDialUp(account, "Office", DialBeforeChecking);
    // Without redialling the log holds the lines of a single attempt.
    account.dialSettings.RedialWhenBusy = 0;

    int connected = 0;
    int dialledHere = 0;
    EXPECT_EQ(account.Dial(&connected, &dialledHere, 0), 0);
    // Hanging up logs its line even though the dial before it failed.
    account.HangUp();

    EXPECT_EQ(connected, 0);
    EXPECT_EQ(Logged(),
              (Lines{"Dialing Office",
                     "Unable to dial 'Office': there is no such entry in the Dial-Up Networking phone book.",
                     "Hanging up Office"}));
    EXPECT_EQ(g_activityLog.errorFlag, 1);
}

class SimulatedDialComponentTest : public DialUpFixture
{
  protected:
    CPop3Account account;
};

TEST_F(SimulatedDialComponentTest, BusyLinesAreRedialledWithEachReasonLogged)
{
    // The script gives two busy answers and then a connection. With RedialTries at 2 that just
    // suffices: three dials, with a pause after the first and after the second.
    simulation->AddEntry("Office", "bbu");
    SetDialUp(account, "Office", DialBeforeChecking);
    account.dialSettings.RedialTries = 2;

    int connected = 0;
    int dialledHere = 0;
    EXPECT_EQ(account.Dial(&connected, &dialledHere, 0), 1);

    EXPECT_EQ(dialledHere, 1);
    // RecordPause() notes the seconds asked for and returns at once, so the test does not spend
    // the two half minutes.
    EXPECT_EQ(pauses, (std::vector<std::int32_t>{30, 30}));
    EXPECT_EQ(Logged(), (Lines{"Dialing Office", "Dialing Office: the line is busy.", "Waiting to redial",
                               "Dialing Office", "Dialing Office: the line is busy.", "Waiting to redial",
                               "Dialing Office"}));
    char user[257] = {};
    ASSERT_EQ(DialComponent()->GetUser(user, sizeof user), S_OK);
    EXPECT_STREQ(user, "ann") << "the account's credentials reach the component";
}

TEST_F(SimulatedDialComponentTest, AFailedCallIsReportedAndTheStateUnknown)
{
    simulation->AddEntry("Office", "u");
    // The entry is connected, so the 0 in connected below comes from the failed call and not from
    // the simulated state.
    simulation->SetConnected("Office", TRUE);
    simulation->FailCalls("IsConnected");
    SetDialUp(account, "Office", DialCheckIfConnected);

    int usesDialUp = 0;
    int connected = 1;
    EXPECT_EQ(account.GetConnectionState(&usesDialUp, &connected), 0);
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(Logged(), Lines{"IsConnected failed in the simulation."});
}

TEST_F(SimulatedDialComponentTest, ListsThePhoneBook)
{
    simulation->AddEntry("Office", "");
    simulation->AddEntry("Home", "");
    CComboBox entries;

    EXPECT_TRUE(ListPhoneBookEntries(entries.window));
    EXPECT_EQ(entries.Items(), (Lines{"Home", "Office"}));
}

TEST_F(SimulatedDialComponentTest, APhoneBookThatCannotBeReadFillsNothing)
{
    // There is an entry to list, so an empty combo box can only come from the failed read.
    simulation->AddEntry("Office", "");
    simulation->FailCalls("GetPhoneBookEntries");
    CComboBox entries;

    EXPECT_FALSE(ListPhoneBookEntries(entries.window));
    EXPECT_EQ(entries.Items(), Lines{});
    // The component's own reason comes first, then the program's line about what it was trying to
    // do.
    EXPECT_EQ(Logged(), (Lines{"GetPhoneBookEntries failed in the simulation.",
                               "Error retrieving phone book entries."}));
}

TEST_F(SimulatedDialComponentTest, ACommandOnAnAccountThatOnlyChecksWhenConnectedCannotConnect)
{
    // The script would let a dial succeed, so the refusal comes from the account's option. The
    // journal confirms that no dial was made.
    simulation->AddEntry("Office", "u");
    SetDialUp(account, "Office", DialCheckIfConnected);
    Lines boxes;
    // EnsureConnected() does not return while its message boxes are open, so a second thread
    // answers them. It alone writes boxes until join(), and the test reads them only after that.
    std::thread user(
        [&boxes]
        {
            boxes.push_back(AnswerOwnMessageBox("Preview"));
            boxes.push_back(AnswerOwnMessageBox("Preview"));
        });

    EXPECT_EQ(account.EnsureConnected(nullptr, "Preview"), 0);
    user.join();

    EXPECT_EQ(boxes,
              (Lines{"A dial up connection to 'Office' is needed to complete this command.You will need to "
                     "Hangup the connection when done. Choose [OK] to dial now.",
                     "Unable to connect. See Activity Log for reason."}));
    for (const std::string& call : Journal())
        EXPECT_NE(call, "Dial Office");
}

// What the prompt showed while the user looked at it.
struct CPromptSeen
{
    std::string entry;
    // Each time left that it showed, in order.
    Lines times;
    bool topmost = false;
    bool centred = false;
};

// Centred on the screen: the prompt is small enough that keeping it inside
// the work area, wherever the taskbar is, does not move it.
bool IsCentredOnTheDesktop(HWND window)
{
    RECT desktop{};
    RECT rect{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(window, &rect);
    // The sums of opposite edges are compared, which avoids halving. A difference of 1 comes from
    // rounding: a prompt 301 wide on a desktop 1024 wide starts at 361 and ends at 662, and 1023
    // stands against 1024.
    const auto within1 = [](LONG a, LONG b) { return a - b <= 1 && b - a <= 1; };
    return within1(rect.left + rect.right, desktop.left + desktop.right) &&
           within1(rect.top + rect.bottom, desktop.top + desktop.bottom);
}

std::string TimeLeft(HWND prompt)
{
    // The text stays empty when the prompt has gone or shows no time yet; WatchPrompt() skips such
    // readings.
    char text[64] = {};
    GetDlgItemTextA(prompt, IDC_STAY_REMAINING, text, sizeof text);
    return text;
}

// Looks at the prompt until it has shown two times left, then presses
// button; with no button, until the prompt has gone.
CPromptSeen WatchPrompt(int button)
{
    // Runs on a thread of its own while ShowStayConnected() holds the test's thread. If no prompt
    // comes, the empty result fails the checks on it.
    CPromptSeen seen;
    HWND prompt = WaitForOwnDialog("Stay Connected");
    if (prompt == nullptr)
        return seen;
    char entry[300] = {};
    GetDlgItemTextA(prompt, IDC_STAY_ENTRY, entry, sizeof entry);
    seen.entry = entry;
    seen.topmost = (GetWindowLongA(prompt, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    seen.centred = IsCentredOnTheDesktop(prompt);
    // Looks every 10 ms for about ten seconds at most, and stops early when the prompt closes by
    // itself.
    for (int waited = 0; waited < 10000 && IsWindow(prompt); waited += 10)
    {
        const std::string time = TimeLeft(prompt);
        // Only a changed text is kept, so a time read a hundred times within its second is one
        // entry.
        if (!time.empty() && (seen.times.empty() || seen.times.back() != time))
            seen.times.push_back(time);
        // The second time proves that the countdown has moved before the button ends it.
        if (button != 0 && seen.times.size() == 2)
        {
            ClickButton(prompt, button);
            break;
        }
        Sleep(10);
    }
    return seen;
}

// The times are "%d seconds", each one second less than the one before.
bool CountsDownFrom(const Lines& times, int seconds)
{
    if (times.empty())
        return false;
    // The watcher may arrive late, so the first time may be below seconds but not above it. From
    // 3, "2 seconds", "1 seconds" passes, while "3 seconds", "1 seconds" fails because 2 was
    // skipped.
    int expected = 0;
    if (std::sscanf(times.front().c_str(), "%d", &expected) != 1 || expected > seconds)
        return false;
    for (const std::string& time : times)
    {
        if (time != std::to_string(expected--) + " seconds")
            return false;
    }
    return true;
}

struct CPromptCase
{
    const char* name;
    // 0 presses nothing, and the prompt is left to run out.
    int button;
    std::int32_t seconds;
    BOOL stays;
};

class StayConnectedPromptTest : public testing::TestWithParam<CPromptCase>
{
};

TEST_P(StayConnectedPromptTest, CountsDownOnTopOfEverything)
{
    g_instance = GetModuleHandleA(nullptr);
    const CPromptCase& c = GetParam();
    CPromptSeen seen;
    // The thread fills seen while the prompt is open; join() comes before the first read of it.
    std::thread user([&seen, &c] { seen = WatchPrompt(c.button); });

    EXPECT_EQ(ShowStayConnected(nullptr, c.seconds, "Office"), c.stays);
    user.join();

    EXPECT_EQ(seen.entry, "Office");
    EXPECT_TRUE(CountsDownFrom(seen.times, c.seconds)) << testing::PrintToString(seen.times);
    // A single time would pass CountsDownFrom() without showing that the prompt counts at all.
    EXPECT_GE(seen.times.size(), 2u);
    EXPECT_TRUE(seen.topmost);
    EXPECT_TRUE(seen.centred);
}

// The prompt left alone has to run out, so it gets only 3 seconds. The others get 30, which leaves
// their button time to end them long before that.
INSTANTIATE_TEST_SUITE_P(Cases, StayConnectedPromptTest,
                         testing::Values(CPromptCase{"LeftAloneItDisconnects", 0, 3, FALSE},
                                         CPromptCase{"StayConnected", IDOK, 30, TRUE},
                                         CPromptCase{"Disconnect", IDCANCEL, 30, FALSE}),
                         CaseName());

} // namespace
