// The Schedule page and the "Schedule Entry" dialog worked as a user would,
// through the options sheet: entries added, edited and removed on a working
// copy that reaches the live schedule and the profile only with OK.
#include "schedule/SchedulePage.h"
#include "schedule/ScheduleEntryDialog.h"

#include "accounts/AccountList.h"
#include "app/ProfileSettings.h"
#include "base/ActivityLog.h"
#include "base/Program.h"
#include "base/TextHelpers.h"
#include "options/OptionsSheet.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/NamedAccounts.h"
#include "tests/win/RegistryScratch.h"
#include "tests/win/SheetUser.h"
#include "tray/IconList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The user's thread finds its windows by these captions, so they must match the titles the program
// shows.
constexpr char kOptionsCaption[] = "Quorbinet Properties";
constexpr char kEntryCaption[] = "Schedule Entry";

// LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE that a mouse click would cause is
// sent by hand. Without it the page would not hear of the new selection.
void SelectLine(HWND page, int line)
{
    SendDlgItemMessageA(page, IDC_SCHEDULE_LIST, LB_SETCURSEL, line, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_SCHEDULE_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_SCHEDULE_LIST)));
}

std::vector<std::string> Lines(HWND page)
{
    std::vector<std::string> lines;
    const int count = static_cast<int>(SendDlgItemMessageA(page, IDC_SCHEDULE_LIST, LB_GETCOUNT, 0, 0));
    for (int line = 0; line < count; ++line)
    {
        // LB_GETTEXT is not told the size of the buffer, so a line must stay below 100 characters.
        char text[100] = {};
        SendDlgItemMessageA(page, IDC_SCHEDULE_LIST, LB_GETTEXT, line, reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// The description of each entry, and its account names after a "|".
std::vector<std::string> Described(const CSchedule& schedule)
{
    std::vector<std::string> entries;
    for (const CScheduleEntry* entry = schedule.First(); entry != nullptr; entry = entry->Next())
    {
        char text[100];
        entry->Describe(text, sizeof text);
        std::string described = text;
        // Names follow in the entry's own order: an entry for A and C ends in "|A|C", and one
        // without names has no "|" at all.
        for (std::uint32_t n = 0; n < entry->Accounts.GetCount(); ++n)
            described += std::string("|") + entry->AccountName(n);
        entries.push_back(described);
    }
    return entries;
}

// The check box of an account line, as the user clicks it.
void ClickAccount(HWND dialog, int line)
{
    // Each line of the account list keeps the window handle of its check box as item data, so the
    // box is reached through the line and not by a control id.
    HWND box =
        reinterpret_cast<HWND>(SendDlgItemMessageA(dialog, IDC_ENTRY_ACCOUNTS, LB_GETITEMDATA, line, 0));
    SendMessageA(box, BM_CLICK, 0, 0);
}

// Finds the box through the line's item data, as ClickAccount does.
bool AccountChecked(HWND dialog, int line)
{
    HWND box =
        reinterpret_cast<HWND>(SendDlgItemMessageA(dialog, IDC_ENTRY_ACCOUNTS, LB_GETITEMDATA, line, 0));
    return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Runs the sheet on the program's own globals: the live schedule, accounts and settings are set up
// before each test and cleared or restored after it, so that no test sees what another left.
class SchedulePageTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        // Kept whole, since the tests change LastPropPage and the sheet may change more.
        saved = g_settings;
        // With the real save and open functions, OK writes to the profile's registry key, where
        // StoredTree and StoredSchedule look for the result.
        program.saveSettings = SaveProfileSettings;
        program.openSettings = OpenProfileSettings;
        AddNamedAccounts({"A", "B", "C"});
        g_schedule.Clear();
        g_schedule.CheckOnStart = 0;
    }

    void TearDown() override
    {
        g_schedule.Clear();
        DeleteAccounts(g_accounts);
        DeleteAllIcons();
        g_settings = saved;
    }

    // Stores the live schedule in the profile, as it stood before the sheet.
    void StoreSchedule() { ASSERT_TRUE(g_schedule.Save(*OpenProfileSettings(), g_activityLog)); }

    // The whole stored schedule as one text: two equal dumps show that keys and values are as they
    // were.
    std::string StoredTree() const
    {
        return DumpRegistryTree(HKEY_CURRENT_USER, profile.SettingsKey() + "\\Schedule");
    }

    // Loads into a schedule of its own, so that the result comes from the profile and cannot be
    // mistaken for what g_schedule holds in memory.
    std::vector<std::string> StoredSchedule() const
    {
        CSchedule stored;
        stored.Load(*OpenProfileSettings(), g_activityLog);
        return Described(stored);
    }

    // Opens the sheet on the Schedule page, works it and closes the sheet
    // with button.
    void OnSchedulePage(int button, const std::function<void(HWND)>& work)
    {
        // Makes the sheet open on the Schedule page, so that CurrentPage returns that page to
        // work.
        g_settings.LastPropPage = kSchedulePageIndex;
        // The user must exist before ShowOptionsSheet, which keeps this thread until the sheet
        // closes. Its destructor joins the thread when this function returns, so variables that
        // work fills by reference are complete for the caller.
        CSheetUser user(kOptionsCaption,
                        [&](HWND sheet)
                        {
                            work(CurrentPage(sheet));
                            PressSheetButton(sheet, button);
                        });
        ShowOptionsSheet(nullptr, program);
    }

    // Presses command (Add or Edit) on the page, fills the entry dialog that
    // opens and closes it with closeWith.
    static void InEntryDialog(HWND page, int command, const std::function<void(HWND)>& fill,
                              int closeWith = IDOK)
    {
        PostClick(page, command);
        HWND dialog = WaitForOwnDialog(kEntryCaption);
        // A failure here leaves only this helper. The caller's work goes on and the sheet still
        // gets its closing button, so the test's thread is not left waiting in the sheet.
        ASSERT_NE(dialog, nullptr);
        fill(dialog);
        ClickButton(dialog, closeWith);
        // The next entry dialog has the same caption: without this wait, WaitForOwnDialog could
        // find the one that is just closing.
        WaitUntilGone(dialog);
    }

    CCurrentTestProfile profile{"SchedulePage"};
    COptionsProgram program;
    CGlobalSettings saved;
};

// One entry edited, one added as a once entry for account B on weekdays,
// and one added and cancelled: what the list shows, and what the live
// schedule and the profile hold after OK or Cancel.
struct CEditCase
{
    const char* description;
    int button;
    // Whether the button carries the working copy over to the live schedule and the profile.
    bool applied;
};

class SchedulePageEditTest : public SchedulePageTest, public testing::WithParamInterface<CEditCase>
{
};

TEST_P(SchedulePageEditTest, EditsReachTheScheduleAndTheProfileOnlyWithOk)
{
    const CEditCase& c = GetParam();
    // A default entry reads "Every 10 mins from 12:00am to 11:59pm every day". The edit below
    // starts from these values.
    g_schedule.Append(CScheduleEntry());
    // Gives the profile a tree to compare with, so that the Cancel case can show that it stays the
    // same.
    StoreSchedule();
    const std::string storedBefore = StoredTree();
    const std::vector<std::string> before = Described(g_schedule);
    std::vector<std::string> shown;
    OnSchedulePage(c.button,
                   [&](HWND page)
                   {
                       InEntryDialog(page, IDC_SCHEDULE_EDIT,
                                     [](HWND dialog)
                                     {
                                         // A minute of one digit is taken as it is: "7:5" with PM
                                         // becomes 7:05pm.
                                         SetDlgItemTextA(dialog, IDC_ENTRY_START_TIME, "7:5");
                                         // The stop time was 11:59pm. Typing "9" replaces the hour
                                         // and keeps minute 59 and pm, which gives 9:59pm.
                                         SetDlgItemTextA(dialog, IDC_ENTRY_STOP_TIME, "9");
                                         SetDlgItemTextA(dialog, IDC_ENTRY_INTERVAL, "15");
                                         ClickButton(dialog, IDC_ENTRY_START_PM);
                                     });
                       InEntryDialog(page, IDC_SCHEDULE_ADD,
                                     [](HWND dialog)
                                     {
                                         // A new entry starts as an interval entry, so it is first
                                         // switched to a single time.
                                         ClickButton(dialog, IDC_ENTRY_AT);
                                         SetDlgItemTextA(dialog, IDC_ENTRY_ONCE_TIME, "7");
                                         ClickButton(dialog, IDC_ENTRY_ONCE_PM);
                                         // A new entry has every day checked: taking out Saturday
                                         // and Sunday leaves "weekdays".
                                         ClickButton(dialog, IDC_ENTRY_SATURDAY);
                                         ClickButton(dialog, IDC_ENTRY_SUNDAY);
                                         ClickButton(dialog, IDC_ENTRY_ALL_ACCOUNTS);
                                         ClickAccount(dialog, 1);
                                     });
                       // Cancel drops the typed "3" but not the entry that Add has put in the
                       // list, so a third line with the default values is expected.
                       InEntryDialog(
                           page, IDC_SCHEDULE_ADD,
                           [](HWND dialog) { SetDlgItemTextA(dialog, IDC_ENTRY_ONCE_TIME, "3"); }, IDCANCEL);
                       ClickButton(page, IDC_SCHEDULE_CHECK_ON_START);
                       // Read while the sheet is still open: the list shows the working copy, so
                       // both cases expect the same lines, whichever button follows.
                       shown = Lines(page);
                   });
    // The entries as Described gives them. The list itself leaves out account names, so its second
    // line is expected without "|B".
    const std::vector<std::string> edited = {"Every 15 mins from 7:05pm to 9:59pm every day",
                                             "Once at 7:00pm weekdays|B",
                                             "Every 10 mins from 12:00am to 11:59pm every day"};
    EXPECT_EQ(shown, (std::vector<std::string>{edited[0], "Once at 7:00pm weekdays", edited[2]}))
        << "a cancelled new entry stays; the typed 9 changes only the hour";
    if (c.applied)
    {
        EXPECT_EQ(Described(g_schedule), edited);
        EXPECT_EQ(StoredSchedule(), edited);
        EXPECT_EQ(g_schedule.CheckOnStart, 1);
        EXPECT_EQ(g_settings.LastPropPage, kSchedulePageIndex);
    }
    else
    {
        // The live schedule must still hold the one default entry, although the list has shown
        // three.
        EXPECT_EQ(Described(g_schedule), before);
        EXPECT_EQ(StoredTree(), storedBefore) << "Cancel writes nothing";
        EXPECT_EQ(g_schedule.CheckOnStart, 0);
    }
}

// Both cases make the same edits and differ only in the button that closes the sheet.
INSTANTIATE_TEST_SUITE_P(Buttons, SchedulePageEditTest,
                         testing::Values(CEditCase{"OK", PSBTN_OK, true},
                                         CEditCase{"Cancel", PSBTN_CANCEL, false}));

// Two entries alike but for their accounts: removing the second line removes
// the second entry, and the last line gone leaves nothing to edit.
TEST_F(SchedulePageTest, RemovingALineRemovesItsOwnEntry)
{
    CScheduleEntry first;
    first.CheckAllMailSystems = 0;
    first.AddAccount("A");
    // Copied and then given another account, so both lines show the same text. A page that looked
    // up the entry by its text would remove the first one and leave "|C", where "|A" is expected.
    CScheduleEntry second = first;
    second.ClearAccounts();
    second.AddAccount("C");
    g_schedule.Append(first);
    g_schedule.Append(second);
    std::string question;
    // This and the two flags start with values the test does not expect, so it fails if the sheet
    // never shows and the work does not run.
    int selectedAfter = 0;
    bool editEnabled = true;
    bool removeEnabled = true;
    OnSchedulePage(PSBTN_OK,
                   [&](HWND page)
                   {
                       SelectLine(page, 1);
                       PostClick(page, IDC_SCHEDULE_REMOVE);
                       // Returns once the box has gone, so the selection and the buttons are read
                       // after the answer and not while the question is still open.
                       question = AnswerOwnMessageBox(kProgramCaption);
                       selectedAfter =
                           static_cast<int>(SendDlgItemMessageA(page, IDC_SCHEDULE_LIST, LB_GETCURSEL, 0, 0));
                       editEnabled = Enabled(page, IDC_SCHEDULE_EDIT);
                       removeEnabled = Enabled(page, IDC_SCHEDULE_REMOVE);
                   });
    EXPECT_EQ(question, "Delete selected schedule entry?");
    // One entry is left, yet no line is selected after a removal, and so both buttons are
    // disabled.
    EXPECT_EQ(selectedAfter, LB_ERR);
    EXPECT_FALSE(editEnabled);
    EXPECT_FALSE(removeEnabled);
    EXPECT_EQ(Described(g_schedule),
              std::vector<std::string>{"Every 10 mins from 12:00am to 11:59pm every day|A"});
}

TEST_F(SchedulePageTest, AnEmptyScheduleHasNothingToEditOrRemove)
{
    // Both start as true, so that only a page that was really looked at can pass.
    bool editEnabled = true;
    bool removeEnabled = true;
    OnSchedulePage(PSBTN_CANCEL,
                   [&](HWND page)
                   {
                       editEnabled = Enabled(page, IDC_SCHEDULE_EDIT);
                       removeEnabled = Enabled(page, IDC_SCHEDULE_REMOVE);
                   });
    EXPECT_FALSE(editEnabled);
    EXPECT_FALSE(removeEnabled);
}

// The dialog on its own: what it shows of an entry, which controls the kind
// of entry enables, and "Check All Accounts" clearing the account boxes.
TEST_F(SchedulePageTest, EntryDialogShowsTheEntryAndFollowsItsChoices)
{
    CScheduleEntry entry;
    entry.EventType = EventOnce;
    // The last argument 0 means pm: the dialog must show "9:05" with PM checked.
    entry.TimeOnce = CScheduleTime(9, 5, 0);
    entry.CheckAllMailSystems = 0;
    entry.AddAccount("C");
    entry.AddAccount("c");
    entry.AddAccount("Gone");
    // These days include Sunday, and the value must come through OK unchanged.
    entry.Days = 1 | 64;
    std::string onceText;
    bool oncePm = false;
    std::vector<bool> checked;
    // The flags start opposite to what is expected, so a dialog that never showed would fail the
    // test.
    bool intervalEnabledOnce = true;
    bool intervalEnabledEvery = false;
    bool onceEnabledEvery = true;
    std::vector<bool> checkedAfterAll;
    bool listEnabledAfterAll = true;
    bool listEnabledAfterNone = false;
    bool sundayChecked = false;
    {
        // The braces end the user's life before the checks: its destructor waits for the thread,
        // and only then are the variables filled in the lambda safe to read.
        CSheetUser user(kEntryCaption,
                        [&](HWND dialog)
                        {
                            char text[20] = {};
                            GetDlgItemTextA(dialog, IDC_ENTRY_ONCE_TIME, text, sizeof text);
                            onceText = text;
                            oncePm = IsDlgButtonChecked(dialog, IDC_ENTRY_ONCE_PM) == BST_CHECKED;
                            sundayChecked = IsDlgButtonChecked(dialog, IDC_ENTRY_SUNDAY) == BST_CHECKED;
                            for (int line = 0; line < 3; ++line)
                                checked.push_back(AccountChecked(dialog, line));
                            intervalEnabledOnce = Enabled(dialog, IDC_ENTRY_INTERVAL);
                            // Switches the once entry to an interval: the stop time's controls
                            // become enabled and the once time disabled.
                            ClickButton(dialog, IDC_ENTRY_EVERY);
                            intervalEnabledEvery = Enabled(dialog, IDC_ENTRY_STOP_PM);
                            onceEnabledEvery = Enabled(dialog, IDC_ENTRY_ONCE_TIME);
                            // Clicked twice. The first click turns "all accounts" on, which
                            // disables the list and clears its boxes. The second turns it off,
                            // which enables the list again but does not bring back the check on C.
                            ClickButton(dialog, IDC_ENTRY_ALL_ACCOUNTS);
                            listEnabledAfterAll = Enabled(dialog, IDC_ENTRY_ACCOUNTS);
                            ClickButton(dialog, IDC_ENTRY_ALL_ACCOUNTS);
                            listEnabledAfterNone = Enabled(dialog, IDC_ENTRY_ACCOUNTS);
                            for (int line = 0; line < 3; ++line)
                                checkedAfterAll.push_back(AccountChecked(dialog, line));
                            ClickButton(dialog, IDOK);
                        });
        // Keeps this thread in the dialog until the user's OK, which makes it return true and
        // store the choices in entry.
        EXPECT_TRUE(EditScheduleEntry(nullptr, entry));
    }
    EXPECT_EQ(onceText, "9:05");
    EXPECT_TRUE(oncePm);
    EXPECT_TRUE(sundayChecked);
    EXPECT_EQ(checked, (std::vector<bool>{false, false, true})) << "names match their line exactly";
    EXPECT_FALSE(intervalEnabledOnce);
    EXPECT_TRUE(intervalEnabledEvery);
    EXPECT_FALSE(onceEnabledEvery);
    EXPECT_FALSE(listEnabledAfterAll);
    EXPECT_TRUE(listEnabledAfterNone);
    EXPECT_EQ(checkedAfterAll, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(entry.EventType, EventInterval);
    EXPECT_EQ(entry.CheckAllMailSystems, 0);
    // C was cleared by the two clicks on "all accounts", and the names without a line are not
    // carried over, so none of the three is left.
    EXPECT_EQ(entry.Accounts.GetCount(), 0u) << "names without a line are dropped";
    EXPECT_EQ(entry.Days, 1 | 64);
}

} // namespace
