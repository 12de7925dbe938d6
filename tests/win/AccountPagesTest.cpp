// An account's property sheet worked as a user would: what OK stores, the
// refusals of the pages (after which Cancel leaves the account as it was),
// the security choices that move the ports, the question before a password
// goes out unencrypted, LockMailboxSetup, and the Connection page on a
// machine without the dial-up component.
#include "accounts/AccountProperties.h"

#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"
#include "base/Program.h"
#include "base/TextHelpers.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/HelpRecorder.h"
#include "tests/win/SheetUser.h"
#include "tests/win/SimulatedPhoneBook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The caption by which AnswerOwnMessageBox finds a refusal, so it must match the caption the pages
// use, letter for letter. Boxes that inform or ask, such as the one before an unencrypted
// password, carry kProgramCaption instead.
constexpr char kInputError[] = "Quorbinet Input Error";

// Zero-based positions of the pages as PSM_SETCURSEL counts them. They must follow the order in
// which the sheet adds its pages, for POP3 and MAPI accounts alike.
enum SheetTab
{
    GeneralTab = 0,
    MailboxTab = 1,
    ConnectionTab = 2,
};

// Turns the sheet to a page and returns that page's window. A property sheet normally creates a
// page only when it is first shown, so a test has to come through here before it can reach the
// page's controls.
HWND ShowPage(HWND sheet, int index)
{
    // Sent, not posted, so the page is in place when CurrentPage asks for it. The call blocks for
    // as long as the page's activation takes, so a page that opens a message box on activation
    // must be reached with PostMessageA instead.
    SendMessageA(sheet, PSM_SETCURSEL, index, 0);
    return CurrentPage(sheet);
}

// For a drop-down list this gives the text of the selected line, which is how the phone book entry
// and the MAPI profile are read. Text beyond 299 characters is cut off.
std::string FieldText(HWND page, int id)
{
    char text[300] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

// Picks a line of a drop-down list as the user does: the page hears of it.
void Choose(HWND page, int combo, int line)
{
    // CB_SETCURSEL changes the selection without sending CBN_SELCHANGE, so the notification
    // follows by hand. The order matters: a handler that reads the list must already find the new
    // line there.
    SendDlgItemMessageA(page, combo, CB_SETCURSEL, line, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, combo)));
}

// A control that the page lacks counts as disabled, because IsWindowEnabled gives FALSE for a null
// handle.
bool IsEnabled(HWND page, int id)
{
    return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

// Whether control gets the keyboard focus of the thread that runs it soon.
bool GetsFocus(HWND control)
{
    // GetFocus sees only the windows of the calling thread's own queue, so the thread that owns
    // the control is asked through GetGUIThreadInfo. It is polled, 100 times 20 ms or about two
    // seconds, since the focus may arrive only after the message box has gone.
    for (int waited = 0; waited < 100; ++waited)
    {
        GUITHREADINFO info = {};
        // GetGUIThreadInfo fails unless cbSize is filled in first.
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(control, nullptr), &info);
        if (info.hwndFocus == control)
            return true;
        Sleep(20);
    }
    return false;
}

// Answers the message box of that caption with button; its text, or empty.
std::string AnswerBox(const char* caption, int button)
{
    // Unlike AnswerOwnMessageBox, this lets the test pick the button, so one question can be both
    // refused and confirmed. No box in time gives the empty text, which then fails the caller's
    // comparison.
    HWND box = WaitForOwnDialog(caption);
    if (box == nullptr)
        return "";
    // The text has to be read before the button is posted, since the answer destroys the box.
    const std::string text = MessageBoxText(box);
    PostMessageA(box, WM_COMMAND, button, 0);
    // Waits up to about ten seconds for the box to go. Without this, a second call with the same
    // caption could find the box just answered and take it for the new one.
    for (int waited = 0; waited < 500 && IsWindow(box); ++waited)
        Sleep(20);
    return text;
}

// Gives each test its own POP3 account, called Home, and puts the global settings back afterwards,
// so a test may change g_settings freely.
class AccountPagesTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        saved = g_settings;
        CopyText(pop3.Name, "Home", sizeof pop3.Name);
        // A server on this machine keeps OK from asking about an unencrypted password. Tests that
        // don't expect that question would otherwise be left with an unanswered box.
        CopyText(pop3.MailServer, "127.0.0.1", sizeof pop3.MailServer);
        CopyText(pop3.MailPassword, "secret", sizeof pop3.MailPassword);
    }

    void TearDown() override { g_settings = saved; }

    // Shows the account's sheet while work plays the user, who must close
    // it; what the sheet answered.
    static int OnSheet(CMailAccount& account, const std::function<void(HWND)>& work)
    {
        // The user finds the sheet by its caption, "Home Properties" for the fixture's account, so
        // an account needs its name before it comes here.
        const std::string caption = std::string(account.Name) + " Properties";
        // The user must be in place before the sheet is shown, because ShowAccountProperties
        // returns only once the sheet has closed: 1 after OK, 0 after Cancel.
        CSheetUser user(caption.c_str(), work);
        return ShowAccountProperties(nullptr, account);
    }

    CPop3Account pop3;
    CGlobalSettings saved;
};

} // namespace

TEST_F(AccountPagesTest, OkStoresWhatEveryPageShows)
{
    // The simulated phone book has to exist before the sheet opens and last until it closes.
    // Naming at least one entry plays a machine that has the dial-up component; naming none plays
    // one that lacks it.
    const CSimulatedPhoneBook dialUp{"Office"};
    // The account must dial, or the redial and prompt fields filled in below would be out of the
    // user's reach.
    pop3.SetDialOption(DialBeforeChecking);
    // Longer than a name may be: of the 70 characters typed, 59 are expected back.
    const std::string longName(70, 'n');
    const int result = OnSheet(pop3,
                               [&](HWND sheet)
                               {
                                   HWND general = ShowPage(sheet, GeneralTab);
                                   SetDlgItemTextA(general, IDC_ACCOUNT_NAME, longName.c_str());
                                   SetDlgItemTextA(general, IDC_ACCOUNT_MAIL_PROGRAM, "C:\\Mail\\mail.exe");
                                   HWND mailbox = ShowPage(sheet, MailboxTab);
                                   SetDlgItemTextA(mailbox, IDC_SERVER_PORT, "2110");
                                   SetDlgItemTextA(mailbox, IDC_SERVER_USER, "ann");
                                   SetDlgItemTextA(mailbox, IDC_SEND_SERVER, "localhost");
                                   CheckDlgButton(mailbox, IDC_SEND_SIGN_IN, BST_CHECKED);
                                   HWND connection = ShowPage(sheet, ConnectionTab);
                                   // Ten tries and 59 minutes are the highest values the page
                                   // accepts; the refusal cases below type 11 and 60.
                                   SetDlgItemTextA(connection, IDC_DIAL_REDIAL_TRIES, "10");
                                   SetDlgItemTextA(connection, IDC_DIAL_REDIAL_MINUTES, "59");
                                   // Unchecking the prompt is stored as zero seconds, not as a
                                   // flag of its own.
                                   CheckDlgButton(connection, IDC_DIAL_PROMPT, BST_UNCHECKED);
                                   Choose(connection, IDC_DIAL_STAY_CONNECTED, 2);
                                   PressSheetButton(sheet, PSBTN_OK);
                               });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pop3.Name, longName.substr(0, 59)) << "the longest name an account reads back";
    EXPECT_STREQ(pop3.MailPath, "C:\\Mail\\mail.exe");
    EXPECT_EQ(pop3.Port, 2110);
    EXPECT_STREQ(pop3.Profile, "ann");
    EXPECT_STREQ(pop3.MailSendServer, "localhost");
    EXPECT_EQ(pop3.SMTPAuthentication, SmtpSignInWithMailboxLogin);
    EXPECT_EQ(pop3.dialSettings.RedialTries, 10);
    EXPECT_EQ(pop3.dialSettings.RedialMinutes, 59);
    EXPECT_EQ(pop3.dialSettings.StayConnectedPromptSecs, 0) << "no prompt";
    EXPECT_EQ(pop3.dialSettings.StayConnectedOption, 2);
    EXPECT_EQ(pop3.DialOption, DialBeforeChecking);
}

// One wrong entry and the answer to it. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores; the message must equal the box's whole text.
struct CRefusalCase
{
    const char* name;
    int page;
    int field;
    const char* typed;
    const char* message;
};

// The account dials, with redials, so that every field of the Connection
// page can be typed into.
class AccountPageRefusalTest : public AccountPagesTest, public testing::WithParamInterface<CRefusalCase>
{
  protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        pop3.SetDialOption(DialBeforeChecking);
    }

    // Built with the fixture, so it is already there when the test opens the sheet and stays until
    // the test is over.
    CSimulatedPhoneBook dialUp{"Office"};
};

// The General page, applied before the refusing page, is kept only in the
// sheet: Cancel gives the account back its name.
TEST_P(AccountPageRefusalTest, RefusesOkOnTheFieldAndCancelChangesNothing)
{
    const CRefusalCase& c = GetParam();
    std::string message;
    bool stillOpen = false;
    bool focused = false;
    const int result = OnSheet(pop3,
                               [&](HWND sheet)
                               {
                                   // Changes a page that has nothing wrong with it, so that Cancel
                                   // has something to undo.
                                   SetDlgItemTextA(ShowPage(sheet, GeneralTab), IDC_ACCOUNT_NAME, "Renamed");
                                   HWND page = ShowPage(sheet, c.page);
                                   // A number can be refused like a word: 70000 lies above 65535,
                                   // the highest TCP port, and gets the same message as "abc".
                                   SetDlgItemTextA(page, c.field, c.typed);
                                   PressSheetButton(sheet, PSBTN_OK);
                                   message = AnswerOwnMessageBox(kInputError);
                                   // The sheet and the focus are examined between the refusal and
                                   // Cancel, since Cancel destroys the windows that both checks
                                   // look at.
                                   stillOpen = IsWindowVisible(sheet) != FALSE;
                                   focused = GetsFocus(GetDlgItem(page, c.field));
                                   PressSheetButton(sheet, PSBTN_CANCEL);
                               });
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focused);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(pop3.Name, "Home");
    // 110 is the port the account started with, so a port typed on the refused page has not leaked
    // into it either.
    EXPECT_EQ(pop3.Port, 110);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fields, AccountPageRefusalTest, testing::Values(
    CRefusalCase{"PortNotANumber", MailboxTab, IDC_SERVER_PORT, "abc", "Invalid Integer Entered"},
    CRefusalCase{"SendPortBeyondTcp", MailboxTab, IDC_SEND_PORT, "70000", "Invalid Integer Entered"},
    CRefusalCase{"ElevenRedials", ConnectionTab, IDC_DIAL_REDIAL_TRIES, "11", "Retry times must be >= 0 and <= 10"},
    CRefusalCase{"SixtyMinutes", ConnectionTab, IDC_DIAL_REDIAL_MINUTES, "60", "Retry minutes must be >= 0 and <= 59"},
    CRefusalCase{"SecondsNotANumber", ConnectionTab, IDC_DIAL_REDIAL_SECONDS, "x", "Retry seconds must be >= 0 and <= 59"},
    CRefusalCase{"PromptSecondsNotANumber", ConnectionTab, IDC_DIAL_PROMPT_SECONDS, "soon", "Invalid number of seconds entered"}),
    [](const testing::TestParamInfo<CRefusalCase>& param) { return std::string(param.param.name); });
// clang-format on

// A new account starts with TLS on 995 and STARTTLS on 587. A port the user
// typed stays whatever the choice.
TEST_F(AccountPagesTest, TheSecurityChoiceMovesItsPortUntilTheUserTypesOne)
{
    pop3.UseTlsDefaults();
    // One choice in a security list, with a port typed just before it if typedPort is set, and the
    // port the field must show afterwards.
    struct CStep
    {
        int combo;
        int line;
        const char* typedPort;
        int portField;
        const char* port;
    };
    // The steps run in order on one open page, each starting from the ports the last one left.
    // Plain POP3 and STARTTLS share port 110, so the second step changes nothing, and implicit TLS
    // then moves it to 995. The typed 1995 survives the change to no TLS, which would otherwise
    // give 110. Sending goes from 587 to 465 and 25, until 2525 is typed and stays.
    const CStep steps[] = {
        {IDC_SERVER_SECURITY, TlsNone, nullptr, IDC_SERVER_PORT, "110"},
        {IDC_SERVER_SECURITY, TlsStartTls, nullptr, IDC_SERVER_PORT, "110"},
        {IDC_SERVER_SECURITY, TlsImplicit, nullptr, IDC_SERVER_PORT, "995"},
        {IDC_SERVER_SECURITY, TlsNone, "1995", IDC_SERVER_PORT, "1995"},
        {IDC_SEND_SECURITY, TlsImplicit, nullptr, IDC_SEND_PORT, "465"},
        {IDC_SEND_SECURITY, TlsNone, nullptr, IDC_SEND_PORT, "25"},
        {IDC_SEND_SECURITY, TlsStartTls, "2525", IDC_SEND_PORT, "2525"},
    };
    std::vector<std::string> shown;
    OnSheet(pop3,
            [&](HWND sheet)
            {
                HWND page = ShowPage(sheet, MailboxTab);
                // The ports at opening go in as one text, ahead of the steps, so the seven steps
                // make eight entries in shown.
                shown.push_back(FieldText(page, IDC_SERVER_PORT) + " " + FieldText(page, IDC_SEND_PORT));
                for (const CStep& step : steps)
                {
                    if (step.typedPort != nullptr)
                        SetDlgItemTextA(page, step.portField, step.typedPort);
                    // The line chosen is the security value itself, so the lists must offer their
                    // choices in the order of those values.
                    Choose(page, step.combo, step.line);
                    shown.push_back(FieldText(page, step.portField));
                }
                // The ports were read from the page while it was open, so the sheet can be
                // cancelled and its result ignored.
                PressSheetButton(sheet, PSBTN_CANCEL);
            });
    EXPECT_EQ(shown, (std::vector<std::string>{"995 587", "110", "110", "995", "1995", "465", "25", "2525"}));
}

// Answered with Cancel the sheet stays open; confirmed, it closes.
TEST_F(AccountPagesTest, APasswordSentUnencryptedBeyondThisMachineNeedsTheUsersYes)
{
    // Both servers lie beyond this machine, and sending signs in with the mailbox login. The
    // password would therefore go to both, and the question has to name both.
    CopyText(pop3.MailServer, "mail.example.org", sizeof pop3.MailServer);
    CopyText(pop3.MailSendServer, "smtp.example.org", sizeof pop3.MailSendServer);
    pop3.SMTPAuthentication = SmtpSignInWithMailboxLogin;
    std::string refused;
    std::string confirmed;
    const int result = OnSheet(pop3,
                               [&](HWND sheet)
                               {
                                   ShowPage(sheet, MailboxTab);
                                   PressSheetButton(sheet, PSBTN_OK);
                                   // IDCANCEL refuses to send the password and leaves the sheet
                                   // open, which is what makes the second OK possible.
                                   refused = AnswerBox(kProgramCaption, IDCANCEL);
                                   PressSheetButton(sheet, PSBTN_OK);
                                   confirmed = AnswerBox(kProgramCaption, IDOK);
                               });
    EXPECT_EQ(result, 1);
    EXPECT_NE(refused.find("sent unencrypted to mail.example.org and smtp.example.org:"), std::string::npos)
        << refused;
    // The same question again shows that the first answer was not remembered.
    EXPECT_EQ(confirmed, refused);
}

TEST_F(AccountPagesTest, LockMailboxSetupKeepsTheMailboxButNotThePorts)
{
    // Set before the sheet opens; TearDown restores it for the tests that follow.
    g_settings.LockMailboxSetup = 1;
    // Both start as the opposite of what is expected, so the test cannot pass if the page was not
    // examined.
    bool serverEnabled = true;
    bool portEnabled = false;
    const int result = OnSheet(pop3,
                               [&](HWND sheet)
                               {
                                   HWND page = ShowPage(sheet, MailboxTab);
                                   // Joined with "or", so a single enabled field is enough to fail
                                   // the test; the ports below are joined with "and", so both must
                                   // be enabled.
                                   serverEnabled = IsEnabled(page, IDC_SERVER_NAME) ||
                                                   IsEnabled(page, IDC_SERVER_PASSWORD) ||
                                                   IsEnabled(page, IDC_SERVER_SECURITY);
                                   portEnabled =
                                       IsEnabled(page, IDC_SERVER_PORT) && IsEnabled(page, IDC_SEND_PORT);
                                   // SetDlgItemTextA writes into a disabled field too. This shows
                                   // that OK passes over the locked server name, beyond the field
                                   // merely being grey, while the port typed next is stored.
                                   SetDlgItemTextA(page, IDC_SERVER_NAME, "elsewhere.example.org");
                                   SetDlgItemTextA(page, IDC_SERVER_PORT, "2110");
                                   PressSheetButton(sheet, PSBTN_OK);
                               });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(serverEnabled);
    EXPECT_TRUE(portEnabled);
    EXPECT_STREQ(pop3.MailServer, "127.0.0.1");
    EXPECT_EQ(pop3.Port, 2110);
}

TEST_F(AccountPagesTest, TheConnectionPageListsThePhoneBookAndStoresTheEntryChosen)
{
    const CSimulatedPhoneBook dialUp{"Office", "Home"};
    pop3.SetDialOption(DialCheckIfConnected);
    CopyText(pop3.dialSettings.RasEntry, "Office", sizeof pop3.dialSettings.RasEntry);
    std::vector<std::string> entries;
    std::string selected;
    bool redialNumbersEnabled = true;
    const int result = OnSheet(pop3,
                               [&](HWND sheet)
                               {
                                   HWND page = ShowPage(sheet, ConnectionTab);
                                   for (int line = 0; line < 2; ++line)
                                   {
                                       // CB_GETLBTEXT takes no buffer size, so the buffer must be
                                       // larger than any entry of the simulated phone book. A
                                       // missing line leaves it empty and shows up as an empty
                                       // entry.
                                       char text[50] = {};
                                       SendDlgItemMessageA(page, IDC_DIAL_ENTRY, CB_GETLBTEXT, line,
                                                           reinterpret_cast<LPARAM>(text));
                                       entries.push_back(text);
                                   }
                                   // Read before the choice below, so it is the account's stored
                                   // entry that the page selected on opening.
                                   selected = FieldText(page, IDC_DIAL_ENTRY);
                                   Choose(page, IDC_DIAL_ENTRY, 0);
                                   CheckDlgButton(page, IDC_DIAL_REDIAL, BST_UNCHECKED);
                                   // CheckDlgButton only sets the mark and sends no BN_CLICKED.
                                   // The page needs this message to learn of the change and
                                   // disable the redial numbers.
                                   SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_DIAL_REDIAL, BN_CLICKED),
                                                reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_DIAL_REDIAL)));
                                   redialNumbersEnabled = IsEnabled(page, IDC_DIAL_REDIAL_TRIES);
                                   PressSheetButton(sheet, PSBTN_OK);
                               });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(entries, (std::vector<std::string>{"Home", "Office"}));
    EXPECT_EQ(selected, "Office");
    EXPECT_FALSE(redialNumbersEnabled);
    EXPECT_STREQ(pop3.dialSettings.RasEntry, "Home");
    EXPECT_EQ(pop3.dialSettings.RedialWhenBusy, 0u);
    EXPECT_EQ(pop3.DialOption, DialCheckIfConnected);
    // The connection type goes with the dial option: 1 for an account that dials, 0 for a LAN
    // connection, as the next test expects.
    EXPECT_EQ(pop3.dialSettings.ConnectionType, 1);
}

// On a machine without the dial-up component, an account that dials is
// switched to a LAN connection, and so is a later choice to dial. What the
// user cannot reach then is neither checked nor changed.
TEST_F(AccountPagesTest, WithoutTheDialUpComponentTheConnectionPageFallsBackToLan)
{
    // Built without entries, this plays the machine that has no dial-up component.
    const CSimulatedPhoneBook noDialUp;
    pop3.SetDialOption(DialBeforeChecking);
    CopyText(pop3.dialSettings.RasEntry, "Office", sizeof pop3.dialSettings.RasEntry);
    // One more than the page accepts. OK must still succeed and leave the 11 alone, because the
    // user has no way to reach the field and correct it.
    pop3.dialSettings.RedialTries = 11;
    std::string opening;
    std::string choosing;
    int choiceAfterOpening = -1;
    int choiceAfterChoosing = -1;
    bool dialFieldsEnabled = true;
    const int result =
        OnSheet(pop3,
                [&](HWND sheet)
                {
                    // Posted, because turning to this page opens a message box. ShowPage would
                    // wait for that box to be answered, while the answer can only come from the
                    // next line.
                    PostMessageA(sheet, PSM_SETCURSEL, ConnectionTab, 0);
                    opening = AnswerOwnMessageBox(kProgramCaption);
                    // Asked for only after the box is answered, when the page has finished opening
                    // and has fallen back to the LAN choice.
                    HWND page = CurrentPage(sheet);
                    choiceAfterOpening =
                        static_cast<int>(SendDlgItemMessageA(page, IDC_DIAL_OPTION, CB_GETCURSEL, 0, 0));
                    for (const int id : {IDC_DIAL_ENTRY, IDC_DIAL_USER, IDC_DIAL_PASSWORD, IDC_DIAL_REDIAL,
                                         IDC_DIAL_REDIAL_TRIES})
                        dialFieldsEnabled = dialFieldsEnabled && IsEnabled(page, id);
                    SendDlgItemMessageA(page, IDC_DIAL_OPTION, CB_SETCURSEL, DialCheckIfConnected, 0);
                    // Posted for the same reason as the page change, so Choose cannot be used
                    // here: the handler opens a box that this same function must answer.
                    PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_DIAL_OPTION, CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_DIAL_OPTION)));
                    // This refusal comes under the input error caption, whereas the notice at
                    // opening came under the program's. Mixing them up would leave the box
                    // unanswered.
                    choosing = AnswerOwnMessageBox(kInputError);
                    choiceAfterChoosing =
                        static_cast<int>(SendDlgItemMessageA(page, IDC_DIAL_OPTION, CB_GETCURSEL, 0, 0));
                    PressSheetButton(sheet, PSBTN_OK);
                });
    EXPECT_EQ(opening,
              "Unable to get Dial up Networking Phonebook Entries.\nDial up Networking may not be installed");
    EXPECT_EQ(choiceAfterOpening, DialLanConnection);
    EXPECT_FALSE(dialFieldsEnabled);
    EXPECT_EQ(choosing, "Unable to load Dial-up Networking Support. Check that it is installed");
    EXPECT_EQ(choiceAfterChoosing, DialLanConnection);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pop3.DialOption, DialLanConnection);
    EXPECT_EQ(pop3.dialSettings.ConnectionType, 0);
    EXPECT_STREQ(pop3.dialSettings.RasEntry, "Office") << "an entry the page could not list stays";
    EXPECT_EQ(pop3.dialSettings.RedialTries, 11);
}

// A profile that the list lacks is kept, not replaced by an empty choice.
TEST_F(AccountPagesTest, TheMapiMailboxPageKeepsAProfileItCannotList)
{
    CMapiAccount mapi;
    CopyText(mapi.Name, "Local", sizeof mapi.Name);
    // A profile name the list is not expected to offer, as when a profile was renamed after the
    // account was set up.
    CopyText(mapi.Profile, "Renamed Profile", sizeof mapi.Profile);
    std::string shownProfile;
    const int result = OnSheet(mapi,
                               [&](HWND sheet)
                               {
                                   HWND page = ShowPage(sheet, MailboxTab);
                                   shownProfile = FieldText(page, IDC_MAPI_PROFILE);
                                   CheckDlgButton(page, IDC_MAPI_FORCE_DOWNLOAD, BST_UNCHECKED);
                                   CheckDlgButton(page, IDC_MAPI_CLICK_MSN, BST_CHECKED);
                                   PressSheetButton(sheet, PSBTN_OK);
                               });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shownProfile, "Renamed Profile");
    EXPECT_STREQ(mapi.Profile, "Renamed Profile");
    EXPECT_EQ(mapi.ForceMAPIDownload, 0u);
    EXPECT_EQ(mapi.ClickMSNConnect, 1u);
    // The user does not touch this setting, so it must still be 1 after OK has stored the two
    // boxes beside it.
    EXPECT_EQ(mapi.StayLoggedOn, 1u);
}

// Each page's Help opens its own topic; the MAPI account has its own
// Mailbox Setup page.
TEST_F(AccountPagesTest, HelpOpensTheTopicOfThePageShown)
{
    CMapiAccount mapi;
    CopyText(mapi.Name, "Local", sizeof mapi.Name);
    const struct
    {
        // A pointer to the common base, so that POP3 and MAPI accounts can share one table.
        CMailAccount* account;
        int tab;
        ULONG_PTR topic;
    } cases[] = {{&pop3, GeneralTab, 3},
                 {&pop3, MailboxTab, 119},
                 {&mapi, MailboxTab, 118},
                 {&pop3, ConnectionTab, 185}};
    for (const auto& c : cases)
    {
        // A new recorder for each case, so that the count below covers just one press of Help. It
        // must exist before the sheet opens.
        CHelpRecorder help;
        OnSheet(*c.account,
                [&](HWND sheet)
                {
                    ShowPage(sheet, c.tab);
                    // Help is pressed while the page is still up, since the topic depends on the
                    // page shown; only then is the sheet cancelled.
                    SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_HELP, 0);
                    PressSheetButton(sheet, PSBTN_CANCEL);
                });
        // ASSERT ends the test here if no call was recorded, before calls[0] would read from an
        // empty list. The topic is printed to tell which case failed.
        ASSERT_EQ(help.calls.size(), 1u) << c.topic;
        EXPECT_EQ(help.calls[0].command, UINT(HELP_CONTEXT));
        EXPECT_EQ(help.calls[0].topic, c.topic);
    }
}
