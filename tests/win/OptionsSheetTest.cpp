// The options sheet worked as a user would: the page it opens on, OK and
// Cancel on the General page, and the startup shortcut of each profile, read
// back from the Startup folder of the tests' own prefix.
#include "options/OptionsSheet.h"

#include "app/MainWindow.h"
#include "app/ProfileSettings.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "notify/CustomPage.h"
#include "notify/NotificationPage.h"
#include "notify/NotificationSet.h"
#include "options/GeneralPage.h"
#include "options/StartupShortcut.h"
#include "resources/resource.h"
#include "schedule/Schedule.h"
#include "schedule/SchedulePage.h"
#include "settings/GlobalSettings.h"
#include "tests/win/HelpRecorder.h"
#include "tests/win/MainWindowFixture.h"
#include "tests/win/RegistryScratch.h"
#include "tests/win/SheetUser.h"
#include "tray/IconList.h"
#include "tray/IconsPage.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace
{

// Each test sets up g_settings and the fixture's program, gives a callback to CSheetUser and then
// calls ShowOptionsSheet. The callback works the live sheet through window messages and presses
// the button that closes it. The results are read after the call returns, from g_settings,
// g_saves, the scratch profile or the shortcut file. What only the open sheet can show, such as a
// disabled button, is copied into a local variable inside the callback. CSheetUser has to exist
// before the call, because it is what closes the sheet.
constexpr char kSheetCaption[] = "Quorbinet Properties";

int g_saves = 0;

// Takes the place of a real save, so that a test can tell one save on OK from none on Cancel.
// Tests that need a stored profile put SaveProfileSettings in its place after SetUp.
void CountSave()
{
    ++g_saves;
}

// A null module gives the path of the running executable. The sheet runs inside the test program,
// so this is the target a startup shortcut has to carry.
std::string ProgramPath()
{
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    return program;
}

// The label keeps the profiles apart: "" gives the file of the copy without a mailbox name, "work"
// a file of its own in the same folder.
std::string ShortcutOf(const char* label)
{
    char folder[MAX_PATH];
    GetStartupFolder(folder);
    return StartupShortcutPath(folder, ProgramPath().c_str(), label);
}

struct CLink
{
    std::string target;
    std::string arguments;
    std::string description;
};

// Needs COM started on this thread, which SetUp does. When the shell link cannot be created or the
// file cannot be loaded, the strings stay empty, so a missing shortcut shows up as a failed
// comparison of the target.
CLink ReadLink(const std::string& path)
{
    CLink link;
    IShellLinkA* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink))))
        return link;
    IPersistFile* file = nullptr;
    WCHAR widePath[MAX_PATH];
    // IPersistFile::Load takes a wide path. The length of -1 converts up to and including the
    // terminating null.
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH);
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(widePath, STGM_READ)))
    {
        // One buffer serves all three reads, so each text is copied into link before the next call
        // overwrites it.
        char text[MAX_PATH] = {};
        shellLink->GetPath(text, sizeof text, nullptr, 0);
        link.target = text;
        shellLink->GetArguments(text, sizeof text);
        link.arguments = text;
        shellLink->GetDescription(text, sizeof text);
        link.description = text;
    }
    // This stands outside the branch because Load can fail after QueryInterface has already handed
    // out a reference.
    if (file != nullptr)
        file->Release();
    shellLink->Release();
    return link;
}

class OptionsSheetTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The program's globals outlive a single test, so they are set here and g_settings is put
        // back in TearDown. The fixture's own members need no reset, as googletest builds a new
        // fixture for each test.
        g_instance = GetModuleHandleA(nullptr);
        CoInitialize(nullptr);
        saved = g_settings;
        g_saves = 0;
        program.saveSettings = CountSave;
    }

    void TearDown() override
    {
        // Removes only what UseLabels listed. The list is empty in tests that never call it, and
        // deleting a file that does not exist does no harm.
        for (const char* label : labels)
            DeleteFileA(ShortcutOf(label).c_str());
        g_settings = saved;
        CoUninitialize();
    }

    // Opens the sheet, works its General page and closes it with button.
    void OnGeneralPage(int button, const std::function<void(HWND)>& work)
    {
        // The sheet opens on the page this index names, so the callback can take CurrentPage as
        // the General page without switching first.
        g_settings.LastPropPage = kGeneralPageIndex;
        CSheetUser user(kSheetCaption,
                        [&](HWND sheet)
                        {
                            // The work comes before the button, so its changes are still pending
                            // on the page when OK or Cancel decides about them.
                            work(CurrentPage(sheet));
                            PressSheetButton(sheet, button);
                        });
        ShowOptionsSheet(nullptr, program);
    }

    // Only one test makes the shortcut without a mailbox name: the test
    // programs run side by side and share the Startup folder.
    void UseLabels(std::vector<const char*> used)
    {
        // The list is stored first so that TearDown covers these files however the test ends. They
        // are also deleted now: a shortcut left by an interrupted run would show the box checked,
        // and the test's click would then remove it instead of making it.
        labels = std::move(used);
        for (const char* label : labels)
            DeleteFileA(ShortcutOf(label).c_str());
        // The first label becomes the current profile, so the list must not be empty.
        program.mailboxLabel = labels.front();
    }

    COptionsProgram program;
    CGlobalSettings saved;
    std::vector<const char*> labels;
};

TEST_F(OptionsSheetTest, OkOnTheGeneralPageSavesItsValuesAndItsIndex)
{
    // The player box therefore starts checked. The one click unchecks it, which disables the
    // player options button at once and makes OK store 0.
    g_settings.UseVintrel = 1;
    g_settings.LogOnlyErrors = LogNormal;
    bool playerOptionsEnabled = true;
    OnGeneralPage(PSBTN_OK,
                  [&](HWND page)
                  {
                      ClickButton(page, IDC_GENERAL_USE_PLAYER);
                      playerOptionsEnabled = IsWindowEnabled(GetDlgItem(page, IDC_GENERAL_PLAYER_OPTIONS));
                      // CB_SETCURSEL sends the page no selection notice, so the new value can
                      // reach g_settings only if the page reads the combo box itself. The row
                      // number is the enum value, which is why the same constant is expected back.
                      SendDlgItemMessageA(page, IDC_GENERAL_LOGGING, CB_SETCURSEL, LogTroubleshooting, 0);
                  });
    EXPECT_FALSE(playerOptionsEnabled);
    EXPECT_EQ(g_settings.UseVintrel, 0u);
    EXPECT_EQ(g_settings.LogOnlyErrors, std::uint32_t(LogTroubleshooting));
    EXPECT_EQ(g_settings.LastPropPage, kGeneralPageIndex);
    EXPECT_EQ(g_saves, 1);
}

TEST_F(OptionsSheetTest, CancelChangesNothing)
{
    UseLabels({"cancelled"});
    g_settings.UseVintrel = 1;
    g_settings.LogOnlyErrors = LogNormal;
    OnGeneralPage(PSBTN_CANCEL,
                  [&](HWND page)
                  {
                      ClickButton(page, IDC_GENERAL_USE_PLAYER);
                      // UseLabels has deleted the shortcut, so this click asks for a new one. The
                      // file check after the sheet closes shows that Cancel leaves none behind.
                      ClickButton(page, IDC_GENERAL_RUN_ON_STARTUP);
                      SendDlgItemMessageA(page, IDC_GENERAL_LOGGING, CB_SETCURSEL, LogErrorsOnly, 0);
                  });
    EXPECT_EQ(g_settings.UseVintrel, 1u) << "the movie player box took effect at once; Cancel undoes it";
    EXPECT_EQ(g_settings.LogOnlyErrors, std::uint32_t(LogNormal));
    EXPECT_FALSE(FileExists(ShortcutOf("cancelled").c_str()));
    EXPECT_EQ(g_saves, 0);
}

// The shortcut of the copy without a mailbox name, and the one of "work":
// each checked and unchecked on its own.
TEST_F(OptionsSheetTest, StartupShortcutIsMadeAndRemovedPerProfile)
{
    UseLabels({"", "work"});
    OnGeneralPage(PSBTN_OK, [](HWND page) { ClickButton(page, IDC_GENERAL_RUN_ON_STARTUP); });
    const CLink plain = ReadLink(ShortcutOf(""));
    // Windows paths do not depend on case, so the target is compared without it. The arguments and
    // the description have to match exactly.
    EXPECT_STRCASEEQ(plain.target.c_str(), ProgramPath().c_str());
    EXPECT_EQ(plain.arguments, "");
    EXPECT_EQ(plain.description, "Quorbinet");

    // Only the label changes, which makes the next sheet act for another profile while the first
    // shortcut is still in the folder.
    program.mailboxLabel = "work";
    // Starts as the opposite of the expected answer, so the check fails if the callback never
    // runs.
    bool shownChecked = true;
    OnGeneralPage(PSBTN_OK,
                  [&](HWND page)
                  {
                      shownChecked = IsDlgButtonChecked(page, IDC_GENERAL_RUN_ON_STARTUP) == BST_CHECKED;
                      ClickButton(page, IDC_GENERAL_RUN_ON_STARTUP);
                  });
    EXPECT_FALSE(shownChecked) << "the plain copy's shortcut is not work's";
    const CLink work = ReadLink(ShortcutOf("work"));
    EXPECT_STRCASEEQ(work.target.c_str(), ProgramPath().c_str());
    EXPECT_EQ(work.arguments, "mailbox=work");
    EXPECT_EQ(work.description, "Quorbinet-work");

    OnGeneralPage(PSBTN_CANCEL,
                  [&](HWND page)
                  {
                      // Now the box has to come up checked, because the previous OK made the
                      // shortcut. The click unchecks it, and Cancel has to drop that.
                      shownChecked = IsDlgButtonChecked(page, IDC_GENERAL_RUN_ON_STARTUP) == BST_CHECKED;
                      ClickButton(page, IDC_GENERAL_RUN_ON_STARTUP);
                  });
    EXPECT_TRUE(shownChecked);
    EXPECT_TRUE(FileExists(ShortcutOf("work").c_str())) << "Cancel keeps the shortcut";

    // Cancel kept the shortcut, so the box opens checked again. This click unchecks it and OK
    // deletes the file of "work" alone.
    OnGeneralPage(PSBTN_OK, [](HWND page) { ClickButton(page, IDC_GENERAL_RUN_ON_STARTUP); });
    EXPECT_FALSE(FileExists(ShortcutOf("work").c_str()));
    EXPECT_TRUE(FileExists(ShortcutOf("").c_str())) << "the plain copy's shortcut stays";
}

// The page that was active when OK closed the sheet is where it opens after
// a restart: the index goes into the profile and comes back from it.
struct CRestartCase
{
    std::uint32_t openedOn;
    // Written as a plain position, so that a page moved within the sheet no longer agrees with the
    // constant in reopensOn.
    int switchedTo;
    std::uint32_t reopensOn;
    int pageControl;
};

// OptionsSheetTest already brings testing::Test, so only the parameter interface is added here.
class OptionsSheetRestartTest : public OptionsSheetTest, public testing::WithParamInterface<CRestartCase>
{
};

TEST_P(OptionsSheetRestartTest, OpensOnTheLastPageAcrossARestart)
{
    const CRestartCase& c = GetParam();
    CCurrentTestProfile profile("OptionsSheetRestart");
    // Replaces the counting save from SetUp, since the index has to pass through a real profile.
    // The scratch profile lives to the end of the test because both sheets and the load between
    // them use it.
    program.saveSettings = SaveProfileSettings;
    program.openSettings = OpenProfileSettings;
    // In each case this differs from the page switched to, so an index that was never updated
    // cannot pass.
    g_settings.LastPropPage = c.openedOn;
    {
        CSheetUser user(kSheetCaption,
                        [&](HWND sheet)
                        {
                            // Sent rather than posted, so the switch is done before OK is pressed.
                            SendMessageA(sheet, PSM_SETCURSEL, c.switchedTo, 0);
                            PressSheetButton(sheet, PSBTN_OK);
                        });
        ShowOptionsSheet(nullptr, program);
    }

    // Plays the restart: with the settings in memory back at their defaults, the expected index
    // has to come from the profile.
    g_settings = CGlobalSettings{};
    LoadGlobalSettings(*OpenProfileSettings());
    EXPECT_EQ(g_settings.LastPropPage, c.reopensOn);
    bool onPage = false;
    {
        CSheetUser user(kSheetCaption,
                        [&](HWND sheet)
                        {
                            // Looked up while the sheet is open, since the page and its controls
                            // are gone once it closes.
                            onPage = GetDlgItem(CurrentPage(sheet), c.pageControl) != nullptr;
                            PressSheetButton(sheet, PSBTN_CANCEL);
                        });
        ShowOptionsSheet(nullptr, program);
    }
    EXPECT_TRUE(onPage);
    DeleteAllIcons();
}

// The sheet holds every page, in the order of their indexes.
INSTANTIATE_TEST_SUITE_P(
    Pages, OptionsSheetRestartTest,
    testing::Values(CRestartCase{kGeneralPageIndex, 0, kSchedulePageIndex, IDC_SCHEDULE_LIST},
                    CRestartCase{kSchedulePageIndex, 1, kNotificationPageIndex, IDC_DEFAULT_ENVELOPE},
                    CRestartCase{kNotificationPageIndex, 2, kIconsPageIndex, IDC_ICONS_LIST},
                    CRestartCase{kIconsPageIndex, 3, kCustomPageIndex, IDC_CUSTOM_LIST},
                    CRestartCase{kCustomPageIndex, 4, kGeneralPageIndex, IDC_GENERAL_RUN_ON_STARTUP}));

// Every page changed and OK: what each page applied is in the profile when
// the settings are loaded again, as at the next start.
TEST_F(OptionsSheetTest, OkAppliesEveryPageToTheProfile)
{
    CCurrentTestProfile profile("OptionsSheetApply");
    program.saveSettings = SaveProfileSettings;
    program.openSettings = OpenProfileSettings;
    // The schedule and the notifications are globals that the fixture does not restore, so the
    // test builds a known state here and clears it again at the end. One click per box then gives
    // a definite result: CheckOnStart goes from 0 to 1.
    g_schedule.Clear();
    g_schedule.Append(CScheduleEntry());
    g_schedule.CheckOnStart = 0;
    g_notifications.RemoveRules();
    g_notifications.rules.AddTail(static_cast<CListItem*>(new CNotification));
    g_notifications.SetDefaultNotification(CDefaultNotification());
    g_settings.LogOnlyErrors = LogNormal;
    g_settings.LastPropPage = kSchedulePageIndex;
    {
        CSheetUser user(kSheetCaption,
                        [&](HWND sheet)
                        {
                            ClickButton(CurrentPage(sheet), IDC_SCHEDULE_CHECK_ON_START);
                            // CurrentPage is asked again after each switch, because it returns the
                            // window of the page now shown. A handle kept from before would reach
                            // the controls of the page left behind.
                            SendMessageA(sheet, PSM_SETCURSEL, kNotificationPageIndex, 0);
                            ClickButton(CurrentPage(sheet), IDC_DEFAULT_BEEP);
                            SendMessageA(sheet, PSM_SETCURSEL, kCustomPageIndex, 0);
                            HWND rules = GetDlgItem(CurrentPage(sheet), IDC_CUSTOM_LIST);
                            // The item data of a row in the rule list is the window handle of that
                            // rule's check box. The click therefore goes to that window and not to
                            // the list.
                            SendMessageA(reinterpret_cast<HWND>(SendMessageA(rules, LB_GETITEMDATA, 0, 0)),
                                         BM_CLICK, 0, 0);
                            SendMessageA(sheet, PSM_SETCURSEL, kGeneralPageIndex, 0);
                            SendDlgItemMessageA(CurrentPage(sheet), IDC_GENERAL_LOGGING, CB_SETCURSEL,
                                                LogErrorsOnly, 0);
                            PressSheetButton(sheet, PSBTN_OK);
                        });
        ShowOptionsSheet(nullptr, program);
    }

    // Empties everything in memory before loading, so a value that OK applied but did not store
    // cannot pass.
    g_schedule.Clear();
    g_notifications.RemoveRules();
    g_settings = CGlobalSettings{};
    LoadProfileSettings();
    EXPECT_EQ(g_schedule.CheckOnStart, 1);
    // Asserted because the next line dereferences it. The rule count below guards RuleAt(0) in the
    // same way.
    ASSERT_NE(g_notifications.defaultNotification, nullptr);
    EXPECT_EQ(g_notifications.defaultNotification->Beep, 0u);
    ASSERT_EQ(g_notifications.rules.GetCount(), 1u);
    EXPECT_EQ(g_notifications.RuleAt(0)->condition.Enabled, 0u) << "the unchecked rule is stored disabled";
    EXPECT_EQ(g_settings.LogOnlyErrors, std::uint32_t(LogErrorsOnly));
    EXPECT_EQ(g_settings.LastPropPage, kGeneralPageIndex);
    g_schedule.Clear();
    g_notifications.RemoveRules();
    DeleteAllIcons();
}

// The Help button opens the topic of the page the sheet shows.
TEST_F(OptionsSheetTest, HelpOpensTheTopicOfThePageShown)
{
    const std::vector<std::pair<std::uint32_t, ULONG_PTR>> topics = {{kSchedulePageIndex, 198},
                                                                     {kNotificationPageIndex, 6},
                                                                     {kCustomPageIndex, 61},
                                                                     {kGeneralPageIndex, 91}};
    CHelpRecorder help;
    g_settings.LastPropPage = kSchedulePageIndex;
    {
        CSheetUser user(kSheetCaption,
                        [&](HWND sheet)
                        {
                            for (const auto& topic : topics)
                            {
                                SendMessageA(sheet, PSM_SETCURSEL, topic.first, 0);
                                // Help leaves the sheet open, so the loop can go on to the next
                                // page. The closing button is pressed once, after the last topic.
                                SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_HELP, 0);
                            }
                            PressSheetButton(sheet, PSBTN_CANCEL);
                        });
        ShowOptionsSheet(nullptr, program);
    }
    std::vector<ULONG_PTR> opened;
    // Other help commands are passed over. The exact comparison below still catches a topic opened
    // twice, left out or out of order.
    for (const CHelpCall& call : help.calls)
        if (call.command == HH_DISPLAY_TOPIC)
            opened.push_back(call.topic);
    EXPECT_EQ(opened, (std::vector<ULONG_PTR>{198, 6, 61, 91}));
}

// The options command of the main window opens the sheet with the clock
// stopped, and starts the clock again when the sheet closes.
class OptionsCommandTest : public MainWindowFixture
{
  protected:
    OptionsCommandTest() : MainWindowFixture("OptionsCommandTest") {}
};

TEST_F(OptionsCommandTest, OpensTheSheetWithTheClockStoppedAndRestartsIt)
{
    g_dispatch.currentIcon = IconAt(g_icons, 0)->id;
    bool flagged = false;
    bool clockStopped = false;
    {
        CSheetUser user(kSheetCaption,
                        [&](HWND sheet)
                        {
                            // Both states hold only while the sheet is open, so they are copied
                            // here and checked after it has closed. Clearing the current page's
                            // sheet must also clear optionsOpen, which is read again below.
                            flagged = g_dispatch.optionsOpen != FALSE;
                            clockStopped = g_dispatch.busy > 0;
                            PressSheetButton(sheet, PSBTN_CANCEL);
                        });
        SendMessageA(window, WM_COMMAND, IDM_OPTIONS, 0);
    }
    EXPECT_TRUE(flagged);
    EXPECT_TRUE(clockStopped);
    EXPECT_FALSE(g_dispatch.optionsOpen);
    EXPECT_TRUE(TimerWasRunning(kClockTimer));
}

} // namespace
