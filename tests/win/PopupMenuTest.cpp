// The tray menu read back from the real menu handle, as the user would see it.
#include "app/PopupMenu.h"
#include "app/Application.h"
#include "resources/resource.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// No menu is put on the screen: a test loads the popup resource, lets PreparePopupMenu adapt it to
// a CTrayMenuState, and queries the handle it returns. The gray tests compare the whole set of
// grayed commands, so an item grayed by mistake fails as well as one left enabled. Only commands
// in this array are looked at, so a new tray command has to be added here to be covered.
const UINT kTrayCommands[] = {IDM_RUN_MAIL_PROGRAM,
                              IDM_COMPOSE_MESSAGE,
                              IDM_ENVELOPE_INFORMATION,
                              IDM_CHECK_NOW,
                              IDM_NOTIFY_AGAIN,
                              IDM_ACCOUNTS,
                              IDM_OPTIONS,
                              IDM_VIEW_LOG,
                              IDM_HELP_TOPICS,
                              IDM_ABOUT,
                              IDM_SUSPEND,
                              IDM_EXIT};

// Counted from 0, separators included. The submenu tests go by position because an item that opens
// a submenu has no command of its own.
constexpr int kCheckNowPosition = 4;

class TrayMenuTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        menu = LoadMenuA(g_instance, MAKEINTRESOURCEA(IDM_POPUPS));
        ASSERT_NE(menu, nullptr);
    }
    // Destroys whatever menu holds at the end, so a test that replaces the handle must destroy the
    // old one first.
    void TearDown() override { DestroyMenu(menu); }

    HMENU Prepare(const CTrayMenuState& state, UINT defaultCommand = IDM_RUN_MAIL_PROGRAM)
    {
        return PreparePopupMenu(menu, POPUP_CONTEXT_MENU, defaultCommand, &state);
    }

    static std::set<UINT> Grayed(HMENU popup)
    {
        std::set<UINT> grayed;
        for (UINT command : kTrayCommands)
        {
            // For a command that is not in the popup GetMenuState returns -1, which has every bit
            // set, so a missing item is also reported as grayed.
            if (GetMenuState(popup, command, MF_BYCOMMAND) & MF_GRAYED)
                grayed.insert(command);
        }
        return grayed;
    }

    static std::string ItemText(HMENU popup, UINT position)
    {
        char text[128] = "";
        // The text keeps its ampersand, as in "&All Accounts".
        GetMenuStringA(popup, position, text, sizeof text, MF_BYPOSITION);
        return text;
    }

    HMENU menu = nullptr;
};

struct GrayCase
{
    const char* name;
    CTrayMenuState state;
    std::set<UINT> grayed;
};

class TrayMenuGrayTest : public TrayMenuTest, public testing::WithParamInterface<GrayCase>
{
};

CTrayMenuState With(bool CTrayMenuState::*flag, bool newMail = false)
{
    CTrayMenuState state;
    // New mail is set apart from the flag under test because its absence grays two items by
    // itself. With it, disableExitAndSuspend yields just IDM_EXIT and IDM_SUSPEND.
    state.newMail = newMail;
    state.*flag = true;
    return state;
}

const GrayCase kGrayCases[] = {
    {"NoNewMail", CTrayMenuState{}, {IDM_ENVELOPE_INFORMATION, IDM_NOTIFY_AGAIN}},
    {"NewMail", With(&CTrayMenuState::newMail), {}},
    {"EnvelopeShown",
     With(&CTrayMenuState::envelopeShown, true),
     {IDM_ENVELOPE_INFORMATION, IDM_NOTIFY_AGAIN}},
    {"ExitAndSuspendDisabled", With(&CTrayMenuState::disableExitAndSuspend, true), {IDM_EXIT, IDM_SUSPEND}},
    {"DialogOpen", With(&CTrayMenuState::dialogOpen, true), {IDM_OPTIONS, IDM_ACCOUNTS}},
    {"Suspended",
     With(&CTrayMenuState::suspended, true),
     {IDM_CHECK_NOW, IDM_COMPOSE_MESSAGE, IDM_NOTIFY_AGAIN, IDM_ENVELOPE_INFORMATION, IDM_ABOUT}},
};

} // namespace

TEST_P(TrayMenuGrayTest, GraysWhatCannotRunNow)
{
    HMENU popup = Prepare(GetParam().state);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Grayed(popup), GetParam().grayed);
}

INSTANTIATE_TEST_SUITE_P(Situations, TrayMenuGrayTest, testing::ValuesIn(kGrayCases), CaseName());

TEST_F(TrayMenuTest, SuspendCarriesACheckMarkOnlyWhileSuspended)
{
    EXPECT_FALSE(GetMenuState(Prepare(CTrayMenuState{}), IDM_SUSPEND, MF_BYCOMMAND) & MF_CHECKED);
    // Starts from a fresh copy of the resource, so the second state is not laid over what the
    // first one did to the menu.
    DestroyMenu(menu);
    menu = LoadMenuA(g_instance, MAKEINTRESOURCEA(IDM_POPUPS));
    EXPECT_TRUE(GetMenuState(Prepare(With(&CTrayMenuState::suspended)), IDM_SUSPEND, MF_BYCOMMAND) &
                MF_CHECKED);
}

TEST_F(TrayMenuTest, TheDefaultItemIsTheGivenCommand)
{
    // FALSE asks for the command instead of the position. The flags of 0 pass over disabled items,
    // so the command chosen here has to be one this state leaves enabled.
    EXPECT_EQ(GetMenuDefaultItem(Prepare(CTrayMenuState{}, IDM_OPTIONS), FALSE, 0), UINT(IDM_OPTIONS));
}

TEST_F(TrayMenuTest, OneAccountHasNoCheckNowSubmenu)
{
    CTrayMenuState state;
    state.checkAccounts = {"Work"};
    HMENU popup = Prepare(state);
    EXPECT_EQ(GetSubMenu(popup, kCheckNowPosition), nullptr);
    // GetMenuItemID gives -1 for an item with a submenu, so this shows that Check Now is still a
    // plain command.
    EXPECT_EQ(GetMenuItemID(popup, kCheckNowPosition), UINT(IDM_CHECK_NOW));
}

TEST_F(TrayMenuTest, SeveralAccountsOpenASubmenuUnderCheckNow)
{
    CTrayMenuState state;
    state.checkAccounts = {"Work", "Home", "Gone"};
    // By position: a search by command would find "&All Accounts" inside.
    HMENU submenu = GetSubMenu(Prepare(state), kCheckNowPosition);
    ASSERT_NE(submenu, nullptr);

    // "&All Accounts", a separator and the three names.
    ASSERT_EQ(GetMenuItemCount(submenu), 5);
    EXPECT_EQ(ItemText(submenu, 0), "&All Accounts");
    EXPECT_EQ(GetMenuItemID(submenu, 0), UINT(IDM_CHECK_NOW));
    EXPECT_EQ(GetMenuState(submenu, 1, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    const char* names[] = {"Work", "Home", "Gone"};
    for (UINT n = 0; n < 3; ++n)
    {
        EXPECT_EQ(ItemText(submenu, n + 2), names[n]);
        // The command carries the account's place in checkAccounts: "Home" has n = 1, stands at
        // position 3 and sends kCheckAccountCommandBase + 1.
        EXPECT_EQ(GetMenuItemID(submenu, n + 2), kCheckAccountCommandBase + n);
    }
}

TEST(PopupMenuTest, TheOtherPopupsAreLeftAsTheResourceHasThem)
{
    // This test has no fixture, so it sets the instance and destroys the menu itself.
    g_instance = GetModuleHandleA(nullptr);
    HMENU menu = LoadMenuA(g_instance, MAKEINTRESOURCEA(IDM_POPUPS));
    ASSERT_NE(menu, nullptr);
    // The state may be null here, as it is passed only for the tray menu.
    HMENU params = PreparePopupMenu(menu, POPUP_SPECIAL_PARAMS, 0, nullptr);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(GetMenuItemCount(params), 7);
    EXPECT_EQ(GetMenuItemID(params, 0), UINT(IDM_PARAM_ACCOUNT));
    HMENU envelope = PreparePopupMenu(menu, POPUP_ENVELOPE_COMMANDS, IDM_ENVELOPE_REPLY, nullptr);
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(GetMenuItemCount(envelope), 10);
    EXPECT_EQ(GetMenuDefaultItem(envelope, FALSE, 0), UINT(IDM_ENVELOPE_REPLY));
    // No popup answers to index 3, and the caller gets null.
    EXPECT_EQ(PreparePopupMenu(menu, 3, 0, nullptr), nullptr);
    DestroyMenu(menu);
}
