// The icon's commands in process: the state its tray menu opens with, the
// right-click that opens it, and "&Run Mail Program" for its default account.
#include "accounts/AccountList.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/TrayMenu.h"
#include "base/ActivityLog.h"
#include "check/MessageList.h"
#include "envelope/Envelope.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "tests/driver/ProgramDriver.h"
#include "tray/IconList.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Names = std::vector<std::string>;

// Appends in the order given, which the tests then expect in the menu. The list takes the accounts
// over; DeleteAccounts empties it again.
void AddAccounts(const Names& names)
{
    for (const std::string& name : names)
    {
        CMailAccount* account = CreateAccount(MailSystemPop3);
        lstrcpynA(account->Name, name.c_str(), sizeof account->Name);
        g_accounts.AddTail(static_cast<CListItem*>(account));
    }
}

// The uid is the number of messages already listed, "0" for the first and "1" for the second, so
// that two messages of "Work" are not taken for the same one.
void AddMessageInState(std::int32_t state)
{
    auto* message = new CMessageInfo;
    message->SetUid(std::to_string(g_messages.GetCount()).c_str());
    message->SetAccount("Work");
    message->state = state;
    AddMessage(g_messages, message);
}

void ClearMessages()
{
    while (g_messages.GetCount() > 0)
        g_messages.DeleteAt(0);
}

// The menu state is worked out from globals, so TearDown resets those that the tests here change.
// The icon is passed by pointer and never enters g_icons.
class TrayMenuStateTest : public testing::Test
{
  protected:
    void TearDown() override
    {
        // The envelope goes first, while the messages it was shown for still exist.
        if (HWND envelope = EnvelopeWindow())
            DestroyWindow(envelope);
        DeleteAccounts(g_accounts);
        ClearMessages();
        g_dispatch = CDispatchState{};
        g_settings = CGlobalSettings{};
    }

    CTrayIcon icon;
};

// One situation and the flags expected from it. arrange is a plain function pointer, so the
// lambdas in the table can capture nothing and work on the globals.
struct FlagCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    void (*arrange)();
    bool newMail;
    bool envelopeShown;
    bool dialogOpen;
    bool suspended;
    bool disableExitAndSuspend;
};

// Old and hidden messages do not count as new mail, announced ones still do. Either dialog alone
// is enough for dialogOpen.
const FlagCase kFlagCases[] = {
    {"Nothing", [] {}, false, false, false, false, false},
    {"OnlyOldAndHiddenMail",
     []
     {
         AddMessageInState(MessageOld);
         AddMessageInState(MessageHidden);
     },
     false, false, false, false, false},
    {"NewMail", [] { AddMessageInState(MessageNew); }, true, false, false, false, false},
    {"AnnouncedMail", [] { AddMessageInState(MessageAnnounced); }, true, false, false, false, false},
    {"EnvelopeShown",
     []
     {
         AddMessageInState(MessageNew);
         ShowEnvelope(nullptr);
     },
     true, true, false, false, false},
    {"OptionsOpen", [] { g_dispatch.optionsOpen = TRUE; }, false, false, true, false, false},
    {"AccountsOpen", [] { g_dispatch.accountsOpen = TRUE; }, false, false, true, false, false},
    {"Suspended", [] { g_dispatch.suspended = TRUE; }, false, false, false, true, false},
    {"ExitAndSuspendDisabled", [] { g_settings.DisableExitAndSuspend = 1; }, false, false, false, false,
     true},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class TrayMenuFlagTest : public TrayMenuStateTest, public testing::WithParamInterface<FlagCase>
{
};

} // namespace

TEST_F(TrayMenuStateTest, AnAllAccountsIconOffersEveryAccountInItsOrder)
{
    for (const Names& accounts : {Names{"Work"}, Names{"Work", "Home", "Spare"}})
    {
        AddAccounts(accounts);
        EXPECT_EQ(TrayMenuStateFor(&icon).checkAccounts, accounts);
        // Without this the second round would start with "Work" already listed and find four
        // accounts instead of three.
        DeleteAccounts(g_accounts);
    }
}

// The icon's own names count, not the account list: "Home" exists but is not offered, "Gone" is
// offered though no such account exists.
TEST_F(TrayMenuStateTest, AnIconOffersItsAccountNamesEvenOfAccountsThatAreGone)
{
    AddAccounts({"Home", "Work"});
    icon.AllMailSystems = 0;
    icon.AddAccountName("Work");
    icon.AddAccountName("Gone");
    EXPECT_EQ(TrayMenuStateFor(&icon).checkAccounts, (Names{"Work", "Gone"}));
}

TEST_F(TrayMenuStateTest, WithoutTheIconThereIsNothingToCheckAlone)
{
    AddAccounts({"Work", "Home"});
    EXPECT_TRUE(TrayMenuStateFor(nullptr).checkAccounts.empty());
}

TEST_P(TrayMenuFlagTest, TheFlagsFollowTheMessagesTheDispatchAndTheSettings)
{
    const FlagCase& expected = GetParam();
    expected.arrange();
    const CTrayMenuState state = TrayMenuStateFor(&icon);
    EXPECT_EQ(state.newMail, expected.newMail);
    EXPECT_EQ(state.envelopeShown, expected.envelopeShown);
    EXPECT_EQ(state.dialogOpen, expected.dialogOpen);
    EXPECT_EQ(state.suspended, expected.suspended);
    EXPECT_EQ(state.disableExitAndSuspend, expected.disableExitAndSuspend);
}

INSTANTIATE_TEST_SUITE_P(Situations, TrayMenuFlagTest, testing::ValuesIn(kFlagCases),
                         [](const testing::TestParamInfo<FlagCase>& param) { return param.param.name; });

namespace
{

struct CWindowSearch
{
    const char* className;
    const char* title;
    HWND found;
};

// Returning TRUE goes on to the next window and FALSE ends the enumeration, so the first match
// wins and found stays null when there is none.
BOOL CALLBACK MatchOwnWindow(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<CWindowSearch*>(data);
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if (!OwnsWindow(GetCurrentProcessId(), window) || lstrcmpA(name, search.className) != 0 ||
        !IsWindowVisible(window) || WindowText(window) != search.title)
        return TRUE;
    search.found = window;
    return FALSE;
}

// A visible top-level window of this process of that class and title.
HWND FindOwnWindow(const char* className, const char* title)
{
    CWindowSearch search{className, title, nullptr};
    // The result is taken from search, because EnumWindows also returns FALSE when the callback
    // stops it after a match.
    EnumWindows(MatchOwnWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs handle on the first message box that this process shows while the
// watcher lives, on a thread of its own, since the box's modal loop holds the
// test's thread.
class CMessageBoxWatcher
{
  public:
    // handle runs on the watcher's thread, so variables it captures by reference must outlive the
    // watcher and be read only after Stop. It has to close the box, or the test's thread stays in
    // the modal loop.
    template <typename Handle>
    explicit CMessageBoxWatcher(Handle handle)
        : thread(
              [this, handle]
              {
                  for (DWORD waited = 0; !stop && waited < kDriverTimeoutMs; waited += 20)
                  {
                      if (HWND box = FindOwnWindow("#32770", kProgramCaption))
                      {
                          handle(box);
                          seen = true;
                          return;
                      }
                      Sleep(20);
                  }
              })
    {
    }
    // A std::thread that is still joinable when destroyed ends the program, so leaving the test
    // early must join as well.
    ~CMessageBoxWatcher() { Stop(); }

    // Whether a box was seen; ends the watching.
    bool Stop()
    {
        // Ends the polling at its next round; a handler already running is waited for. The
        // joinable check lets the destructor call this again after the test did.
        stop = true;
        if (thread.joinable())
            thread.join();
        return seen;
    }

  private:
    std::atomic<bool> stop{false};
    std::atomic<bool> seen{false};
    // Declared last because members are initialised in this order: the thread reads both flags as
    // soon as it starts.
    std::thread thread;
};

// Removes the thread's waiting messages without dispatching them. PeekMessage hands out WM_QUIT
// like the others, so that goes too.
void DrainMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        ;
}

HICON MessageBoxIcon(HWND box)
{
    // The icon of a message box is its static control 0x14 on Windows and 1088 under Wine.
    for (int id : {0x14, 1088})
    {
        if (HWND icon = GetDlgItem(box, id))
            return reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
    }
    // Neither control exists yet or at all; ReadMessageBox then tries again.
    return nullptr;
}

// The text and icon of a box that may still be filling them in.
void ReadMessageBox(HWND box, std::string& text, HICON& icon)
{
    // Returns once both are there. After the time-out the last values read stay in place, and the
    // caller's comparisons fail on them.
    for (DWORD waited = 0; waited < kDriverTimeoutMs; waited += 20)
    {
        text = MessageBoxText(box);
        icon = MessageBoxIcon(box);
        if (!text.empty() && icon != nullptr)
            return;
        Sleep(20);
    }
}

// The main window with the icon that start-up creates when there is none.
class IconCommandTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id gives each running test program a profile, and so a settings key, of its
        // own.
        const std::string profile = "mailbox=IconCommandTest" + std::to_string(GetCurrentProcessId());
        g_start = ParseCommandLine(profile.c_str());
        // With an account, no first start's set-up waits for the user.
        SeedTestAccount(g_start.settingsKey);
        g_dispatch = CDispatchState{};
        g_activityLog.Clear();
        g_instance = GetModuleHandleA(nullptr);
        RegisterMainWindowClass(g_instance); // fails harmlessly when already registered
        window = CreateMainWindow(g_instance, g_start.windowTitle);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(g_icons.GetCount(), 1u);
        icon = IconAt(g_icons, 0);
        // Stands for the click that would have chosen the icon, since the tests send menu commands
        // without opening the menu.
        g_dispatch.currentIcon = icon->id;
        // Cleared a second time so that lines logged while the window was created are not taken
        // for the result of a command.
        g_activityLog.Clear();
    }

    void TearDown() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
        // A WM_QUIT left behind would end the first modal loop of the next test.
        DrainMessages(); // the quit message that the window's end posts
        DeleteAllIcons();
        g_mainWindow = nullptr;
        // Comes after the window's end, so that whatever is written to the key until then is
        // deleted as well.
        SHDeleteKeyA(HKEY_CURRENT_USER, g_start.settingsKey);
    }

    static std::string NewestLine() { return g_activityLog.Newest() ? g_activityLog.Newest()->text : ""; }

    HWND window = nullptr;
    CTrayIcon* icon = nullptr;
};

// What the tray menu showed when it opened. The main window is subclassed to
// read the menu as it is about to appear, and to close it again, on the
// thread that shows it.
struct CMenuSeen
{
    bool opened = false;
    UINT defaultCommand = 0;
    bool suspendChecked = false;
};

WNDPROC g_mainWindowProc = nullptr;
CMenuSeen g_menuSeen;

// Reads the menu before passing the message on, so the check mark and the default command must be
// set by the time the menu opens.
LRESULT CALLBACK ReadOpeningMenu(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITMENUPOPUP)
    {
        const auto menu = reinterpret_cast<HMENU>(wParam);
        g_menuSeen.opened = true;
        // FALSE asks for the command's id instead of its position.
        g_menuSeen.defaultCommand = GetMenuDefaultItem(menu, FALSE, 0);
        g_menuSeen.suspendChecked = (GetMenuState(menu, IDM_SUSPEND, MF_BYCOMMAND) & MF_CHECKED) != 0;
        // Posted so that it arrives once the menu's own loop is running and closes the menu there.
        // Otherwise the SendMessage that opened it would not return.
        PostMessageA(window, WM_CANCELMODE, 0, 0);
    }
    return CallWindowProcA(g_mainWindowProc, window, message, wParam, lParam);
}

} // namespace

TEST_F(IconCommandTest, RightClickOpensTheAdaptedMenuWithTheDoubleClickCommandInBold)
{
    struct Case
    {
        const char* name;
        UINT iconId;
        UINT defaultCommand;
    };
    // MouseOptions differs from the command expected for an unknown icon, so the two cases cannot
    // be mistaken for each other.
    icon->DoubleClickCommand = MouseOptions;
    g_dispatch.suspended = TRUE;
    g_mainWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReadOpeningMenu)));
    for (const Case& c :
         {Case{"the icon's", icon->id, IDM_OPTIONS}, Case{"no icon's", 9999, IDM_RUN_MAIL_PROGRAM}})
    {
        SCOPED_TRACE(c.name);
        // Keeps the second round from passing on what the first one saw.
        g_menuSeen = CMenuSeen{};
        // Has the form of the shell's notification: icon id in wParam, mouse message in lParam. It
        // returns after the menu has closed, with g_menuSeen filled in.
        SendMessageA(window, WM_TRAY_NOTIFY, c.iconId, WM_RBUTTONDOWN);
        ASSERT_TRUE(g_menuSeen.opened);
        EXPECT_EQ(g_menuSeen.defaultCommand, c.defaultCommand);
        EXPECT_TRUE(g_menuSeen.suspendChecked);
    }
}

TEST_F(IconCommandTest, RunMailProgramRunsTheIconsDefaultAccount)
{
    // "Work" is second in the list, so running merely the first account would log "Home". No mail
    // program is set, and the log line tells which account was chosen.
    AddAccounts({"Home", "Work"});
    lstrcpyA(icon->DefaultAccount, "Work");
    SendMessageA(window, WM_COMMAND, IDM_RUN_MAIL_PROGRAM, 0);
    EXPECT_EQ(NewestLine(), "No Mail program set for Work");
}

TEST_F(IconCommandTest, RunMailProgramWithoutADefaultAccountSaysSo)
{
    AddAccounts({"Home"});
    lstrcpyA(icon->DefaultAccount, "Gone");
    std::string text;
    HWND owner = nullptr;
    HICON shownIcon = nullptr;
    // Must be watching before the command is sent, because SendMessage does not return while the
    // box is open.
    CMessageBoxWatcher watcher(
        [&](HWND box)
        {
            ReadMessageBox(box, text, shownIcon);
            // Read before the box is answered; afterwards the window is gone.
            owner = GetWindow(box, GW_OWNER);
            AnswerMessageBox(box);
        });
    SendMessageA(window, WM_COMMAND, IDM_RUN_MAIL_PROGRAM, 0);
    // Stop joins the watcher's thread, after which text, owner and shownIcon can be read here.
    ASSERT_TRUE(watcher.Stop()) << "no message box";
    EXPECT_EQ(text, "No default account set for this icon");
    EXPECT_EQ(owner, window);
    // The system's icons are shared, so loading the same one again gives the same handle and the
    // two can be compared.
    EXPECT_EQ(shownIcon, LoadIconA(nullptr, IDI_HAND));
    EXPECT_EQ(g_activityLog.Newest(), nullptr);
}

TEST_F(IconCommandTest, RunMailProgramForAnIconThatIsGoneDoesNothing)
{
    AddAccounts({"Work"});
    lstrcpyA(icon->DefaultAccount, "Work");
    // The account exists, so the missing icon is the one reason left for doing nothing.
    g_dispatch.currentIcon = 9999;
    // Answers a box that should not come, so that the test fails instead of hanging.
    CMessageBoxWatcher watcher([](HWND box) { AnswerMessageBox(box); });
    SendMessageA(window, WM_COMMAND, IDM_RUN_MAIL_PROGRAM, 0);
    EXPECT_FALSE(watcher.Stop());
    EXPECT_EQ(g_activityLog.Newest(), nullptr);
}
