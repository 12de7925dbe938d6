// The icon's commands in process: the state its tray menu opens with, the
// right-click that opens it, and "&Run Mail Program" for its default account.
#include "accounts/AccountList.h"
#include "app/ActivityLog.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/TrayMenu.h"
#include "check/MessageList.h"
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

void AddAccounts(const Names& names)
{
    for (const std::string& name : names)
    {
        CMailAccount* account = CreateAccount(MailSystemPop3);
        lstrcpynA(account->Name, name.c_str(), sizeof account->Name);
        g_accounts.AddTail(static_cast<CListItem*>(account));
    }
}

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

class TrayMenuStateTest : public testing::Test
{
  protected:
    void TearDown() override
    {
        DeleteAccounts(g_accounts);
        ClearMessages();
        g_dispatch = CDispatchState{};
        g_settings = CGlobalSettings{};
    }

    CTrayIcon icon;
};

struct FlagCase
{
    const char* name;
    void (*arrange)();
    bool newMail;
    bool envelopeShown;
    bool dialogOpen;
    bool suspended;
    bool disableExitAndSuspend;
};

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
    {"EnvelopeShown", [] { g_dispatch.envelopeShown = TRUE; }, false, true, false, false, false},
    {"OptionsOpen", [] { g_dispatch.optionsOpen = TRUE; }, false, false, true, false, false},
    {"AccountsOpen", [] { g_dispatch.accountsOpen = TRUE; }, false, false, true, false, false},
    {"Suspended", [] { g_dispatch.suspended = TRUE; }, false, false, false, true, false},
    {"ExitAndSuspendDisabled", [] { g_settings.DisableExitAndSuspend = 1; }, false, false, false, false,
     true},
};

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
        DeleteAccounts(g_accounts);
    }
}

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
    const char* title; // null: any title
    HWND found;
};

BOOL CALLBACK MatchOwnWindow(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<CWindowSearch*>(data);
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if (!OwnsWindow(GetCurrentProcessId(), window) || lstrcmpA(name, search.className) != 0 ||
        !IsWindowVisible(window) || (search.title != nullptr && WindowText(window) != search.title))
        return TRUE;
    search.found = window;
    return FALSE;
}

// A visible top-level window of this process of that class and title.
HWND FindOwnWindow(const char* className, const char* title)
{
    CWindowSearch search{className, title, nullptr};
    EnumWindows(MatchOwnWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs handle on the first window of that class and title that this process
// shows while the watcher lives, on a thread of its own, since the window's
// modal loop holds the test's thread.
class CWindowWatcher
{
  public:
    template <typename Handle>
    CWindowWatcher(const char* className, const char* title, Handle handle)
        : thread(
              [this, className, title, handle]
              {
                  for (DWORD waited = 0; !stop && waited < kDriverTimeoutMs; waited += 20)
                  {
                      if (HWND window = FindOwnWindow(className, title))
                      {
                          handle(window);
                          seen = true;
                          return;
                      }
                      Sleep(20);
                  }
              })
    {
    }
    ~CWindowWatcher() { Stop(); }

    // Whether the window was seen; ends the watching.
    bool Stop()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        return seen;
    }

  private:
    std::atomic<bool> stop{false};
    std::atomic<bool> seen{false};
    std::thread thread;
};

HICON MessageBoxIcon(HWND box)
{
    // The icon of a message box is its static control 0x14 on Windows and 1088 under Wine.
    for (int id : {0x14, 1088})
    {
        if (HWND icon = GetDlgItem(box, id))
            return reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
    }
    return nullptr;
}

// The main window with the icon that start-up creates when there is none.
class IconCommandTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string profile = "mailbox=IconCommandTest" + std::to_string(GetCurrentProcessId());
        g_start = ParseCommandLine(profile.c_str());
        g_dispatch = CDispatchState{};
        g_activityLog.Clear();
        g_instance = GetModuleHandleA(nullptr);
        RegisterMainWindowClass(g_instance); // fails harmlessly when already registered
        window = CreateMainWindow(g_instance, g_start.windowTitle);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(g_icons.GetCount(), 1u);
        icon = IconAt(g_icons, 0);
        g_dispatch.currentIcon = icon->id;
        g_activityLog.Clear();
    }

    void TearDown() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
        DeleteAllIcons();
        g_mainWindow = nullptr;
        SHDeleteKeyA(HKEY_CURRENT_USER, g_start.settingsKey);
    }

    static std::string NewestLine() { return g_activityLog.Newest() ? g_activityLog.Newest()->text : ""; }

    HWND window = nullptr;
    CTrayIcon* icon = nullptr;
};

struct MenuSeen
{
    std::atomic<UINT> defaultCommand{0};
    std::atomic<bool> suspendChecked{false};
};

} // namespace

TEST_F(IconCommandTest, RightClickOpensTheAdaptedMenuWithTheDoubleClickCommandInBold)
{
    struct Case
    {
        const char* name;
        UINT iconId;
        UINT defaultCommand;
    };
    icon->DoubleClickCommand = MouseOptions;
    g_dispatch.suspended = TRUE;
    for (const Case& c :
         {Case{"the icon's", icon->id, IDM_OPTIONS}, Case{"no icon's", 9999, IDM_RUN_MAIL_PROGRAM}})
    {
        SCOPED_TRACE(c.name);
        MenuSeen seen;
        CWindowWatcher watcher("#32768", nullptr,
                               [&](HWND menuWindow)
                               {
                                   const auto menu =
                                       reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
                                   seen.defaultCommand = GetMenuDefaultItem(menu, FALSE, 0);
                                   seen.suspendChecked =
                                       (GetMenuState(menu, IDM_SUSPEND, MF_BYCOMMAND) & MF_CHECKED) != 0;
                                   SendMessageA(window, WM_CANCELMODE, 0, 0);
                               });
        SendMessageA(window, WM_TRAY_NOTIFY, c.iconId, WM_RBUTTONDOWN);
        ASSERT_TRUE(watcher.Stop()) << "no menu opened";
        EXPECT_EQ(seen.defaultCommand, c.defaultCommand);
        EXPECT_TRUE(seen.suspendChecked);
    }
}

TEST_F(IconCommandTest, RunMailProgramRunsTheIconsDefaultAccount)
{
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
    CWindowWatcher watcher("#32770", "Quorbinet",
                           [&](HWND box)
                           {
                               text = MessageBoxText(box);
                               owner = GetWindow(box, GW_OWNER);
                               shownIcon = MessageBoxIcon(box);
                               AnswerMessageBox(box);
                           });
    SendMessageA(window, WM_COMMAND, IDM_RUN_MAIL_PROGRAM, 0);
    ASSERT_TRUE(watcher.Stop()) << "no message box";
    EXPECT_EQ(text, "No default account set for this icon");
    EXPECT_EQ(owner, window);
    EXPECT_EQ(shownIcon, LoadIconA(nullptr, IDI_HAND));
    EXPECT_EQ(g_activityLog.Newest(), nullptr);
}

TEST_F(IconCommandTest, RunMailProgramForAnIconThatIsGoneDoesNothing)
{
    AddAccounts({"Work"});
    lstrcpyA(icon->DefaultAccount, "Work");
    g_dispatch.currentIcon = 9999;
    CWindowWatcher watcher("#32770", "Quorbinet", [](HWND box) { AnswerMessageBox(box); });
    SendMessageA(window, WM_COMMAND, IDM_RUN_MAIL_PROGRAM, 0);
    EXPECT_FALSE(watcher.Stop());
    EXPECT_EQ(g_activityLog.Newest(), nullptr);
}
