// The notification pages worked as a user would: the Notification and
// Custom Notifications pages of the options sheet, a rule's "Notification
// Properties" with its refusals, and the media and movie player dialogs.
#include "notify/CustomPage.h"
#include "notify/NotificationPage.h"
#include "notify/NotificationProperties.h"
#include "notify/NotificationSet.h"
#include "notify/SelectMedia.h"

#include "accounts/AccountList.h"
#include "base/ActivityLog.h"
#include "base/Program.h"
#include "base/TextHelpers.h"
#include "options/GeneralPage.h"
#include "options/OptionsSheet.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "settings/RegistryStore.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/NamedAccounts.h"
#include "tests/win/RegistryScratch.h"
#include "tests/win/SheetUser.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The helpers find windows by these captions, so they must match the program's own texts exactly.
constexpr char kOptionsCaption[] = "Quorbinet Properties";
constexpr char kRuleCaption[] = "Notification Properties";
constexpr char kInputError[] = "Quorbinet Input Error";

// How often the options sheet asked for the settings to be saved; SetUp sets it back to 0.
int g_saves = 0;

// Takes the place of the program's save, so that a test counts the saves and the settings are not
// written.
void CountSave()
{
    ++g_saves;
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

bool Checked(HWND dialog, int id)
{
    // A box in the indeterminate state counts as not checked.
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

std::string Text(HWND dialog, int id)
{
    return WindowText(GetDlgItem(dialog, id));
}

// The control that has the keyboard focus in the thread that runs dialog,
// once it is expected, or whichever has it after a while.
int FocusedId(HWND dialog, int expected)
{
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the size is filled in.
    info.cbSize = sizeof info;
    int focused = 0;
    // Looks up to 100 times, 20 ms apart, because the focus moves only after the message box has
    // closed. If no control ever has the focus, the result is 0.
    for (int waited = 0; waited < 2000 && focused != expected; waited += 20)
    {
        Sleep(20);
        // GetFocus would see only the calling thread's own windows, so the thread that owns the
        // dialog is asked for instead.
        if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus != nullptr)
            focused = GetDlgCtrlID(info.hwndFocus);
    }
    return focused;
}

// Presses OK of a sheet whose page refuses it: the refusal's text, and the
// control that has the focus afterwards.
struct CRefusal
{
    std::string text;
    int focus = 0;
};

// The order matters: the refusal's message box holds the sheet until it is answered, and only then
// can the page put the focus on the control at fault.
CRefusal PressRefusedOk(HWND sheet, const char* caption, int expectedFocus)
{
    PressSheetButton(sheet, PSBTN_OK);
    CRefusal refusal;
    refusal.text = AnswerOwnMessageBox(caption);
    refusal.focus = FocusedId(sheet, expectedFocus);
    return refusal;
}

std::string ExistingFile()
{
    char folder[MAX_PATH];
    char path[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    // With 0 as the number, Windows picks a free name and also creates the empty file, so the path
    // passes a check that the file exists. The caller has to delete it.
    GetTempFileNameA(folder, "snd", 0, path);
    return path;
}

CNotification* AddRule(const char* name, std::uint32_t enabled)
{
    auto* rule = new CNotification;
    CopyText(rule->condition.DisplayName, name, sizeof rule->condition.DisplayName);
    rule->condition.Enabled = enabled;
    // The rule now belongs to the program's set; the pointer returned is good until RemoveRules.
    g_notifications.rules.AddTail(static_cast<CListItem*>(rule));
    return rule;
}

// Writes the set as texts that compare in one step: a rule "Second" with Enabled 0 becomes "Second
// (disabled)", and an enabled one is just its name.
std::vector<std::string> RuleNames(const CNotificationSet& set)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < set.rules.GetCount(); ++i)
        names.push_back(std::string(set.RuleAt(i)->condition.DisplayName) +
                        (set.RuleAt(i)->condition.Enabled ? "" : " (disabled)"));
    return names;
}

// Gives every test the same start: two accounts, no rules, a fresh default notification and a save
// that is only counted. The settings are copied whole and put back, so a test may change any of
// them.
class NotificationPagesTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        saved = g_settings;
        g_saves = 0;
        program.saveSettings = CountSave;
        // The condition page offers these names in its account list, so a rule can refer to
        // "Work".
        AddNamedAccounts({"Home", "Work"});
        // Rules that an earlier test left in the global set would show up in the lists and counts.
        g_notifications.RemoveRules();
        g_notifications.UseDefault = UseDefaultAlways;
        g_notifications.SetDefaultNotification(CDefaultNotification());
    }

    void TearDown() override
    {
        g_notifications.RemoveRules();
        DeleteAccounts(g_accounts);
        g_settings = saved;
        // Only files made through MakeFile are deleted here.
        for (const std::string& file : files)
            DeleteFileA(file.c_str());
    }

    std::string MakeFile()
    {
        files.push_back(ExistingFile());
        return files.back();
    }

    // Opens the options sheet on page index, works it and leaves the sheet
    // to work to close it.
    void OnOptionsPage(std::uint32_t index, const std::function<void(HWND sheet, HWND page)>& work)
    {
        // The sheet opens on the page used last, so this setting selects the page under test.
        g_settings.LastPropPage = index;
        // The user must be waiting before the sheet opens, since the call that shows it does not
        // return until work has closed it.
        CSheetUser user(kOptionsCaption, [&](HWND sheet) { work(sheet, CurrentPage(sheet)); });
        ShowOptionsSheet(nullptr, program);
    }

    // Opens a rule's sheet on its own; work must close it.
    static void OnRuleSheet(CNotification& rule, const std::function<void(HWND sheet)>& work)
    {
        // The same order as for the options sheet: first the user, then the call that blocks.
        CSheetUser user(kRuleCaption, work);
        ShowNotificationProperties(nullptr, rule);
    }

    COptionsProgram program;
    CGlobalSettings saved;
    std::vector<std::string> files;
};

// Follows the pointer at each call, so a check made after OK sees the notification then in force.
const CDefaultNotification& Default()
{
    return *g_notifications.defaultNotification;
}

// The default notification: a media file is refused while it is missing or
// names no file, then taken with the other choices; Cancel takes nothing.
TEST_F(NotificationPagesTest, NotificationPageRefusesAMissingMediaFileAndAppliesItsChoices)
{
    const std::string sound = MakeFile();
    CRefusal empty;
    CRefusal missing;
    // Both flags start as the opposite of what is expected, so the test fails if the steps that
    // set them never run.
    bool selectEnabledBefore = true;
    bool selectEnabledAfter = false;
    std::string shownPath;
    OnOptionsPage(kNotificationPageIndex,
                  [&](HWND sheet, HWND page)
                  {
                      selectEnabledBefore = Enabled(page, IDC_DEFAULT_SELECT_MEDIA);
                      ClickButton(page, IDC_DEFAULT_MEDIA_FILE);
                      selectEnabledAfter = Enabled(page, IDC_DEFAULT_SELECT_MEDIA);
                      // The box is checked but no file has been chosen yet, so this is the refusal
                      // for an empty path.
                      empty = PressRefusedOk(sheet, kInputError, IDC_MEDIA_PATH);

                      // This click opens a modal dialog, so it is posted: a sent click would
                      // return only after the dialog had closed, and nobody would be left to work
                      // it.
                      PostClick(page, IDC_DEFAULT_SELECT_MEDIA);
                      HWND select = WaitForOwnDialog("Select Media File");
                      // The dialog accepts a path that leads nowhere. The refusal comes later,
                      // when OK is pressed on the sheet.
                      SetDlgItemTextA(select, IDC_MEDIA_FILE, "C:\\no such folder\\sound.wav");
                      ClickButton(select, IDOK);
                      WaitUntilGone(select);
                      missing = PressRefusedOk(sheet, kInputError, IDC_MEDIA_PATH);

                      PostClick(page, IDC_DEFAULT_SELECT_MEDIA);
                      select = WaitForOwnDialog("Select Media File");
                      SetDlgItemTextA(select, IDC_MEDIA_FILE, sound.c_str());
                      SetDlgItemTextA(select, IDC_MEDIA_PARAMS, "/play ");
                      // "/play " has 6 characters, so this puts the caret at the end with nothing
                      // selected.
                      SendDlgItemMessageA(select, IDC_MEDIA_PARAMS, EM_SETSEL, 6, 6);
                      // Sends the menu item's command without opening the menu; the page then
                      // inserts "%S" at the caret.
                      SendMessageA(select, WM_COMMAND, IDM_PARAM_SUBJECT, 0);
                      ClickButton(select, IDOK);
                      // The page's path is sure to be filled in only once the dialog is gone.
                      WaitUntilGone(select);
                      shownPath = Text(page, IDC_MEDIA_PATH);

                      // Beep starts checked in a default notification, so this click turns it off.
                      ClickButton(page, IDC_DEFAULT_BEEP);
                      ClickButton(page, IDC_REPEAT);
                      SetDlgItemTextA(page, IDC_REPEAT_MINUTES, "15");
                      // The enumeration's value serves as the line's index, so the list must keep
                      // the order of the values. CB_SETCURSEL sends no notification, which means
                      // the page has to read the choice at OK.
                      SendDlgItemMessageA(page, IDC_DEFAULT_USE_DEFAULT, CB_SETCURSEL, UseDefaultNever, 0);
                      PressSheetButton(sheet, PSBTN_OK);
                  });
    EXPECT_FALSE(selectEnabledBefore);
    EXPECT_TRUE(selectEnabledAfter);
    EXPECT_EQ(empty.text, "You must specify a media file.");
    EXPECT_EQ(empty.focus, IDC_MEDIA_PATH);
    EXPECT_EQ(missing.text, "Can't find specified media file.");
    EXPECT_EQ(shownPath, sound);
    EXPECT_EQ(Default().MediaFile, 1u);
    EXPECT_STREQ(Default().MediaFilePath, sound.c_str());
    EXPECT_STREQ(Default().MediaFileParams, "/play %S") << "the menu's parameter at the caret";
    EXPECT_STREQ(Default().MediaFileDir, "");
    EXPECT_EQ(Default().Beep, 0u);
    EXPECT_EQ(Default().Repeat, 1u);
    EXPECT_EQ(Default().RepeatMinutes, 15u);
    EXPECT_EQ(g_notifications.UseDefault, std::uint32_t(UseDefaultNever));
    EXPECT_EQ(g_settings.LastPropPage, kNotificationPageIndex);
    // Three presses of OK gave one save: the two that were refused saved nothing.
    EXPECT_EQ(g_saves, 1);

    OnOptionsPage(kNotificationPageIndex,
                  [&](HWND sheet, HWND page)
                  {
                      // These two clicks would turn the media file off and the beep on again;
                      // after Cancel both must be as they were.
                      ClickButton(page, IDC_DEFAULT_MEDIA_FILE);
                      ClickButton(page, IDC_DEFAULT_BEEP);
                      PressSheetButton(sheet, PSBTN_CANCEL);
                  });
    EXPECT_EQ(Default().MediaFile, 1u);
    EXPECT_EQ(Default().Beep, 0u);
    EXPECT_EQ(g_saves, 1);
}

// "..." beside the file: the open-file dialog offers the media filters
// first, and cancelling it keeps the file typed; the folder and parameters
// stay as shown.
TEST_F(NotificationPagesTest, SelectMediaOffersTheMediaFiltersAndCancelKeepsTheFile)
{
    CNotification rule;
    ReplaceText(rule.MediaFilePath, "C:\\sounds\\old.wav");
    ReplaceText(rule.MediaFileDir, "C:\\sounds");
    std::string firstFilter;
    std::string keptFile;
    // Starts with a text that the dialog would not show, so an empty field can be told from one
    // that was never read.
    std::string shownParams = "unset";
    {
        // The inner block ends the user's life before the checks read what its steps have filled
        // in.
        CSheetUser user("Select Media File",
                        [&](HWND dialog)
                        {
                            shownParams = Text(dialog, IDC_MEDIA_PARAMS);
                            PostClick(dialog, IDC_MEDIA_CHOOSE_FILE);
                            HWND chooser = WaitForOwnDialog("Choose Media File");
                            // cmb1: the file-type list of the open-file dialog.
                            char filter[128] = {};
                            SendDlgItemMessageA(chooser, 0x470, CB_GETLBTEXT, 0,
                                                reinterpret_cast<LPARAM>(filter));
                            firstFilter = filter;
                            PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
                            WaitUntilGone(chooser);
                            keptFile = Text(dialog, IDC_MEDIA_FILE);
                            // Only the inner chooser was cancelled. This dialog closes with OK, so
                            // the call returns true and writes the fields back to the rule.
                            ClickButton(dialog, IDOK);
                        });
        EXPECT_TRUE(SelectMediaFile(nullptr, rule));
    }
    EXPECT_EQ(firstFilter, "Common Files (*.avi;*.bmp;*.exe;*.scr;*.wav)");
    EXPECT_EQ(keptFile, "C:\\sounds\\old.wav");
    EXPECT_EQ(shownParams, "") << "no parameters show as empty";
    EXPECT_STREQ(rule.MediaFileDir, "C:\\sounds");
    EXPECT_STREQ(rule.MediaFileParams, "") << "an empty field gives an empty text";
}

// Moves a disabled rule up, tries Down on the last line, adds a rule whose
// sheet is cancelled and removes one: the list after each, and the set
// after OK or Cancel.
struct CArrangeCase
{
    const char* description;
    // The button that finally closes the sheet, PSBTN_OK or PSBTN_CANCEL.
    int button;
    // What the program's set must hold afterwards, in the form that RuleNames gives.
    std::vector<std::string> rules;
};

class CustomPageArrangeTest : public NotificationPagesTest, public testing::WithParamInterface<CArrangeCase>
{
};

TEST_P(CustomPageArrangeTest, RulesKeepTheirCheckMarksAndReachTheSetOnlyWithOk)
{
    const CArrangeCase& c = GetParam();
    AddRule("First", 1);
    AddRule("Second", 0);
    AddRule("Third", 1);
    AddRule("Fourth", 1);
    std::vector<std::string> shown;
    std::vector<bool> marks;
    bool downOnLast = true;
    std::string question;
    OnOptionsPage(kCustomPageIndex,
                  [&](HWND sheet, HWND page)
                  {
                      HWND list = GetDlgItem(page, IDC_CUSTOM_LIST);
                      SendMessageA(list, LB_SETCURSEL, 1, 0);
                      ClickButton(page, IDC_CUSTOM_UP);
                      SendMessageA(list, LB_SETCURSEL, 3, 0);
                      // Setting the selection by message does not notify the page as a user's
                      // click would. The notification is sent by hand so that the page enables or
                      // disables its buttons for the new line.
                      SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_CUSTOM_LIST, LBN_SELCHANGE),
                                   reinterpret_cast<LPARAM>(list));
                      downOnLast = Enabled(page, IDC_CUSTOM_DOWN);
                      // Pressed although it is disabled: neither the order nor the selection may
                      // change, since Remove then acts on the last line.
                      ClickButton(page, IDC_CUSTOM_DOWN);
                      // Posted, as the question that follows is a modal message box.
                      PostClick(page, IDC_CUSTOM_REMOVE);
                      question = AnswerOwnMessageBox(kProgramCaption);
                      PostClick(page, IDC_CUSTOM_ADD);
                      HWND rule = WaitForOwnDialog(kRuleCaption);
                      // Cancelling the new rule's sheet does not take the rule back: it stays in
                      // the list under its default name.
                      PressSheetButton(rule, PSBTN_CANCEL);
                      WaitUntilGone(rule);
                      const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
                      for (int line = 0; line < count; ++line)
                      {
                          // LB_GETTEXT is given no buffer size, so the buffer must be as large as
                          // the longest display name can be.
                          char name[kRuleDisplayNameSize] = {};
                          SendMessageA(list, LB_GETTEXT, line, reinterpret_cast<LPARAM>(name));
                          shown.push_back(name);
                          // Each line's item data is the handle of its own check box, which is how
                          // a mark travels with its rule.
                          HWND box = reinterpret_cast<HWND>(SendMessageA(list, LB_GETITEMDATA, line, 0));
                          marks.push_back(SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
                      }
                      PressSheetButton(sheet, c.button);
                  });
    EXPECT_FALSE(downOnLast);
    EXPECT_EQ(question, "Delete selected Notification?");
    EXPECT_EQ(shown, (std::vector<std::string>{"Second", "First", "Third", "Custom Notification"}));
    EXPECT_EQ(marks, (std::vector<bool>{false, true, true, true})) << "the moved rule stays unchecked";
    EXPECT_EQ(RuleNames(g_notifications), c.rules) << c.description;
}

// The same steps closed in two ways: OK puts the page's list into the set, and Cancel leaves the
// four rules as they were added.
INSTANTIATE_TEST_SUITE_P(
    Buttons, CustomPageArrangeTest,
    testing::Values(
        CArrangeCase{"OK", PSBTN_OK, {"Second (disabled)", "First", "Third", "Custom Notification"}},
        CArrangeCase{"Cancel", PSBTN_CANCEL, {"First", "Second (disabled)", "Third", "Fourth"}}));

// What the Condition page shows of a rule: a test's stored operator, and
// "Contains" for a test that is off.
TEST_F(NotificationPagesTest, ConditionPageShowsTheRulesTests)
{
    // A rule outside the program's set is enough, as the sheet works on the rule it is given.
    CNotification rule;
    rule.condition.SubjectCondition = OperatorDoesNotContain;
    CopyText(rule.condition.SubjectText, "lottery", sizeof rule.condition.SubjectText);
    rule.condition.AccountCondition = 1;
    CopyText(rule.condition.AccountText, "Work", sizeof rule.condition.AccountText);
    std::string subject;
    std::string author;
    std::string account;
    // Again the opposites of the expected values, so steps that never ran cannot pass.
    bool subjectChecked = false;
    bool authorTextEnabled = true;
    OnRuleSheet(rule,
                [&](HWND sheet)
                {
                    HWND page = CurrentPage(sheet);
                    subject = SelectedText(page, IDC_CONDITION_SUBJECT_OPERATOR);
                    subjectChecked = Checked(page, IDC_CONDITION_SUBJECT);
                    // The author test is off in this rule, so the operator shown is the page's
                    // default and not a stored one.
                    author = SelectedText(page, IDC_CONDITION_AUTHOR_OPERATOR);
                    authorTextEnabled = Enabled(page, IDC_CONDITION_AUTHOR_TEXT);
                    account = SelectedText(page, IDC_CONDITION_ACCOUNT_LIST);
                    PressSheetButton(sheet, PSBTN_CANCEL);
                });
    EXPECT_TRUE(subjectChecked);
    EXPECT_EQ(subject, "Does not contain");
    EXPECT_EQ(author, "Contains");
    EXPECT_FALSE(authorTextEnabled);
    EXPECT_EQ(account, "Work");
}

// Each refusal of the rule's pages: what the user left out, the message,
// its caption and the control that gets the focus; the rule is left as it
// was.
struct CRefusalCase
{
    const char* message;
    const char* caption;
    // The page's place in the sheet, counted from 0; the cases use 0 for the condition, 1 for the
    // ways to notify and 2 for the action.
    int page;
    int focus;
    // Works the page so that exactly one required entry is missing.
    std::function<void(HWND page)> leaveOut;
};

class RuleRefusalTest : public NotificationPagesTest, public testing::WithParamInterface<CRefusalCase>
{
};

TEST_P(RuleRefusalTest, RefusesWhatIsLeftOutAndKeepsThePageOpen)
{
    const CRefusalCase& c = GetParam();
    CNotification rule;
    CRefusal refusal;
    int shownPage = -1;
    OnRuleSheet(rule,
                [&](HWND sheet)
                {
                    // The page has to be the current one before leaveOut gets its window from
                    // CurrentPage.
                    SendMessageA(sheet, PSM_SETCURSEL, c.page, 0);
                    c.leaveOut(CurrentPage(sheet));
                    // Goes back to the first page, so that the sheet has to bring up the refusing
                    // page by itself. For page 0 there is nothing to leave.
                    if (c.page != 0)
                        SendMessageA(sheet, PSM_SETCURSEL, 0, 0);
                    refusal = PressRefusedOk(sheet, c.caption, c.focus);
                    // Read after the refusal and before Cancel, while the sheet still exists.
                    shownPage = static_cast<int>(SendMessageA(
                        sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(CurrentPage(sheet)), 0));
                    PressSheetButton(sheet, PSBTN_CANCEL);
                });
    EXPECT_EQ(refusal.text, c.message);
    EXPECT_EQ(refusal.focus, c.focus) << c.message;
    EXPECT_EQ(shownPage, c.page) << "the sheet shows the page that refused";
    // These are a new rule's own values, so nothing from the refused page has reached it.
    EXPECT_STREQ(rule.condition.DisplayName, "Custom Notification");
    EXPECT_EQ(rule.action.ActionType, std::uint32_t(ActionNone));
}

// The box comes first, as it does for a user: the text field is disabled while its test is off.
void CheckAndType(HWND page, int box, int field, const char* text)
{
    ClickButton(page, box);
    SetDlgItemTextA(page, field, text);
}

// In most cases a box is checked and what belongs to it is left empty. The focus usually goes to
// the empty field, but for the message it goes to the check box. The ways to notify are refused
// under the input error caption, the other pages under the program's own.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RuleRefusalTest,
    testing::Values(
        CRefusalCase{"You must enter a display name.", kProgramCaption, 0, IDC_CONDITION_NAME,
                     [](HWND page) { SetDlgItemTextA(page, IDC_CONDITION_NAME, ""); }},
        CRefusalCase{"No Account selected", kProgramCaption, 0, IDC_CONDITION_ACCOUNT_LIST,
                     [](HWND page) { ClickButton(page, IDC_CONDITION_ACCOUNT); }},
        CRefusalCase{"No author specified", kProgramCaption, 0, IDC_CONDITION_AUTHOR_TEXT,
                     [](HWND page)
                     { CheckAndType(page, IDC_CONDITION_AUTHOR, IDC_CONDITION_AUTHOR_TEXT, ""); }},
        CRefusalCase{"No subject specified", kProgramCaption, 0, IDC_CONDITION_SUBJECT_TEXT,
                     [](HWND page)
                     { CheckAndType(page, IDC_CONDITION_SUBJECT, IDC_CONDITION_SUBJECT_TEXT, ""); }},
        CRefusalCase{"No text specified", kProgramCaption, 0, IDC_CONDITION_TEXT_TEXT,
                     [](HWND page) { CheckAndType(page, IDC_CONDITION_TEXT, IDC_CONDITION_TEXT_TEXT, ""); }},
        CRefusalCase{"You must specify a media file.", kInputError, 1, IDC_MEDIA_PATH,
                     [](HWND page) { ClickButton(page, IDC_RULE_MEDIA_FILE); }},
        CRefusalCase{"You must specify a message.", kInputError, 1, IDC_RULE_MESSAGE,
                     [](HWND page) { ClickButton(page, IDC_RULE_MESSAGE); }},
        CRefusalCase{"You must enter a To Address.", kProgramCaption, 2, IDC_ACTION_TO,
                     [](HWND page) { ClickButton(page, IDC_ACTION_FORWARD); }}));

// "&Do not notifiy" turns the ways to notify off, and the page then takes
// a media file box checked without a file.
TEST_F(NotificationPagesTest, DoNotNotifyDisablesTheChoicesAndIsAccepted)
{
    CNotification rule;
    std::vector<bool> enabledWhileOff;
    bool messageTextEnabled = false;
    std::string message;
    OnRuleSheet(rule,
                [&](HWND sheet)
                {
                    SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
                    HWND page = CurrentPage(sheet);
                    // Checking the box enables the text field beside it, which the next line
                    // records.
                    ClickButton(page, IDC_RULE_MESSAGE);
                    messageTextEnabled = Enabled(page, IDC_RULE_MESSAGE_TEXT);
                    SetDlgItemTextA(page, IDC_RULE_MESSAGE_TEXT, "New mail from ");
                    // "New mail from " has 14 characters, so the caret stands after the last space
                    // and the parameter is inserted there.
                    SendMessageA(GetDlgItem(page, IDC_RULE_MESSAGE_TEXT), EM_SETSEL, 14, 14);
                    SendMessageA(page, WM_COMMAND, IDM_PARAM_AUTHOR, 0);
                    message = Text(page, IDC_RULE_MESSAGE_TEXT);
                    // Checked without a file, which the page refuses as long as notifying is on.
                    ClickButton(page, IDC_RULE_MEDIA_FILE);
                    ClickButton(page, IDC_RULE_NO_NOTIFY);
                    for (int id : {IDC_RULE_BEEP, IDC_RULE_MEDIA_FILE, IDC_RULE_SELECT_MEDIA, IDC_MEDIA_PLAY,
                                   IDC_RULE_MESSAGE, IDC_RULE_MESSAGE_TEXT, IDC_RULE_SPECIAL, IDC_REPEAT,
                                   IDC_REPEAT_MINUTES})
                        enabledWhileOff.push_back(Enabled(page, id));
                    PressSheetButton(sheet, PSBTN_OK);
                });
    EXPECT_TRUE(messageTextEnabled);
    EXPECT_EQ(message, "New mail from %A");
    // Nine controls were asked about, so nine times false; a control missed in the loop would fail
    // this too.
    EXPECT_EQ(enabledWhileOff, std::vector<bool>(9, false));
    EXPECT_EQ(rule.NoNotify, 1u);
    // Turning notification off disables the boxes but does not clear them: the rule still stores
    // their state.
    EXPECT_EQ(rule.MediaFile, 1u);
    EXPECT_STREQ(rule.MessageBoxText, "New mail from %A");
}

// A forward to 1024 characters of recipients: the page takes them whole,
// and the profile gives them back whole.
TEST_F(NotificationPagesTest, ForwardTakesAndStoresRecipientsOf1024Characters)
{
    // The address and its semicolon are 14 characters, and 1010 times "b" brings the text to
    // exactly 1024.
    const std::string to = "a@example.org;" + std::string(1024 - 14, 'b');
    // Added to the program's set, not kept apart, because saving below writes that set.
    CNotification* rule = AddRule("Forward", 1);
    OnRuleSheet(*rule,
                [&](HWND sheet)
                {
                    SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
                    HWND page = CurrentPage(sheet);
                    ClickButton(page, IDC_ACTION_FORWARD);
                    // Offers 1027 characters, three more than fit; the check below expects the
                    // first 1024 without "cut".
                    SetDlgItemTextA(page, IDC_ACTION_TO, (to + "cut").c_str());
                    SetDlgItemTextA(page, IDC_ACTION_TEXT, "Forwarded:");
                    PressSheetButton(sheet, PSBTN_OK);
                });
    EXPECT_EQ(rule->action.ActionType, std::uint32_t(ActionForward));
    EXPECT_EQ(std::string(rule->action.ActionTo), to);
    EXPECT_STREQ(rule->action.ActionText, "Forwarded:");

    CScratchKey scratch;
    auto key = OpenRegistryKey(scratch.key, "", false);
    SaveNotifications(g_notifications, *key, "Notifications", g_activityLog);
    // Loaded into a second set, so the text compared can only have come from the registry.
    CNotificationSet loaded(true);
    LoadNotifications(loaded, *key, "Notifications", g_activityLog);
    // Stops the test here if nothing was loaded, since the next line takes rule 0.
    ASSERT_EQ(loaded.rules.GetCount(), 1u);
    EXPECT_EQ(std::string(loaded.RuleAt(0)->action.ActionTo), to);
}

// The movie player's options, opened from the General page: the slider
// shows the stored speed, clamped, and gives back the speed it is moved to.
TEST_F(NotificationPagesTest, PlayerOptionsShowTheClampedSpeedAndTakeTheSlider)
{
    g_settings.UseVintrel = 1;
    g_settings.VintrelerSpeed = 7.5;
    g_settings.VintrelerSize = 3;
    int shownPosition = -1;
    std::string shownSize;
    OnOptionsPage(kGeneralPageIndex,
                  [&](HWND sheet, HWND page)
                  {
                      // Posted, since the options open as a modal dialog on top of the sheet.
                      PostClick(page, IDC_GENERAL_PLAYER_OPTIONS);
                      HWND options = WaitForOwnDialog("Continuous Movie Player Options");
                      shownPosition =
                          static_cast<int>(SendDlgItemMessageA(options, IDC_PLAYER_SPEED, TBM_GETPOS, 0, 0));
                      shownSize = SelectedText(options, IDC_PLAYER_SIZE);
                      // Moving the slider by message sends the dialog no scroll notification, so
                      // OK has to read the position itself.
                      SendDlgItemMessageA(options, IDC_PLAYER_SPEED, TBM_SETPOS, TRUE, 687);
                      SendDlgItemMessageA(options, IDC_PLAYER_ACTION, CB_SETCURSEL, 2, 0);
                      ClickButton(options, IDC_PLAYER_ON_TOP);
                      ClickButton(options, IDOK);
                      WaitUntilGone(options);
                      PressSheetButton(sheet, PSBTN_OK);
                  });
    EXPECT_EQ(shownPosition, 1000) << "7.5 is shown as 5";
    EXPECT_EQ(shownSize, "1/4 Screen");
    // Position 687 is 313 steps below 1000, which showed 5; at 0.008 a step that is 5 - 2.504 =
    // 2.496.
    EXPECT_DOUBLE_EQ(g_settings.VintrelerSpeed, 2.496);
    EXPECT_EQ(g_settings.VintrelerAction, 2u);
    EXPECT_EQ(g_settings.VintrelerOnTop, 1u);
}

} // namespace
