// The icon groups' portable rules: tips, the choice of image, blinking,
// mouse actions, accounts, and the counts over the icon list.
#include "tray/IconList.h"

#include "accounts/AccountList.h"
#include "base/TextHelpers.h"
#include "check/MessageList.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// One row of the tip table. The counts and Show flags are set on the icon itself, while the
// suspension and the label travel separately in CTrayConditions, the way BuildTip receives them.
struct CTipCase
{
    const char* description;
    std::uint32_t showUnread;
    std::uint32_t showName;
    // New messages are counted among the unread ones in these rows, so 2 new with 5 unread means
    // three older unread messages, not seven in all.
    std::int32_t newCount;
    std::int32_t unreadCount;
    bool suspended;
    // Put before the tip with a colon and a space; an empty label adds neither.
    const char* mailboxLabel;
    const char* tip;
};

// The rows fix the order of the parts: label, then the bracketed name, then the state. Suspension
// replaces the counts altogether: with showUnread 1 and 3 new of 3 unread the tip is still "[Work]
// Suspended.". Without showUnread the unread count has no effect, and exactly one new message
// takes the singular form. The form with unread counts ends without a full stop, the others with
// one.
const CTipCase kTips[] = {
    {"unread shown, none", 1, 0, 0, 0, false, "", "No new mail, No unread"},
    {"unread shown, some new", 1, 0, 2, 5, false, "", "2 new, 5 unread"},
    {"unread shown, only unread", 1, 0, 0, 3, false, "", "No new mail, 3 unread"},
    {"no new mail", 0, 0, 0, 4, false, "", "No new mail."},
    {"one new", 0, 0, 1, 1, false, "", "You have 1 new message."},
    {"several new", 0, 0, 7, 9, false, "", "You have 7 new messages."},
    {"with the name", 0, 1, 1, 1, false, "", "[Work] You have 1 new message."},
    {"with the name and label", 0, 1, 1, 1, false, "home", "home: [Work] You have 1 new message."},
    {"label without the name", 0, 0, 0, 0, false, "home", "home: No new mail."},
    {"suspended", 1, 1, 3, 3, true, "", "[Work] Suspended."},
    {"suspended with label", 0, 0, 0, 0, true, "home", "home: Suspended."},
};

class BuildTipTest : public testing::TestWithParam<CTipCase>
{
};

// The name is "Work" in every row, so a row with showName 0 also proves that the name is left out.
TEST_P(BuildTipTest, FollowsCountsNameLabelAndSuspension)
{
    const CTipCase& c = GetParam();
    CTrayIcon icon;
    CopyText(icon.Name, "Work", sizeof icon.Name);
    icon.ShowUnread = c.showUnread;
    // Has to be set even when the row holds 0, because a new icon shows its name by default.
    icon.ShowName = c.showName;
    icon.newCount = c.newCount;
    icon.unreadCount = c.unreadCount;
    CTrayConditions conditions;
    conditions.suspended = c.suspended;
    conditions.mailboxLabel = c.mailboxLabel;
    icon.BuildTip(conditions);
    EXPECT_STREQ(icon.tip, c.tip) << c.description;
}

INSTANTIATE_TEST_SUITE_P(Tips, BuildTipTest, testing::ValuesIn(kTips));

// One row for the sentence about failed checks. It needs the error flag, no new mail, and at least
// one failed account that the icon includes.
struct CFailureTipCase
{
    const char* description;
    std::uint32_t showUnread;
    std::int32_t newCount;
    bool errorFlag;
    // The icon's accounts; empty for all of them.
    std::vector<std::string> iconAccounts;
    // The names of all accounts whose last check failed, including ones the icon does not cover;
    // BuildTip has to filter them.
    std::vector<std::string> failed;
    const char* tip;
};

// In the second row the counts text "No new mail, No unread" gains a full stop before the failure
// sentence, while "No new mail." in the first row must not get a second one. With icon account
// Work and failures Home and Work, only Work is named; with Home alone failed, the sentence is
// dropped although the error flag is set.
const CFailureTipCase kFailureTips[] = {
    {"error names the failed account",
     0,
     0,
     true,
     {},
     {"Home"},
     "No new mail. The last check of Home failed."},
    {"several failed",
     1,
     0,
     true,
     {},
     {"Home", "Work"},
     "No new mail, No unread. The last check of Home, Work failed."},
    {"only the icon's own accounts",
     0,
     0,
     true,
     {"Work"},
     {"Home", "Work"},
     "No new mail. The last check of Work failed."},
    {"none of the icon's accounts failed", 0, 0, true, {"Work"}, {"Home"}, "No new mail."},
    {"new mail hides the error state", 0, 2, true, {}, {"Home"}, "You have 2 new messages."},
    {"no error flag, no failure", 0, 0, false, {}, {"Home"}, "No new mail."},
};

class FailureTipTest : public testing::TestWithParam<CFailureTipCase>
{
};

TEST_P(FailureTipTest, NamesTheAccountsWhoseLastCheckFailed)
{
    const CFailureTipCase& c = GetParam();
    CTrayIcon icon;
    // Turned off because the default would put "[New Icon] " in front of every expected tip.
    icon.ShowName = 0;
    icon.ShowUnread = c.showUnread;
    icon.newCount = c.newCount;
    // An empty list in the row means an icon for all accounts. With names present the flag must be
    // 0, otherwise the icon would cover every account and the names would not limit the failures
    // listed.
    icon.AllMailSystems = c.iconAccounts.empty() ? 1 : 0;
    for (const std::string& name : c.iconAccounts)
        icon.AddAccountName(name.c_str());
    CTrayConditions conditions;
    conditions.errorFlag = c.errorFlag;
    // Only a pointer is handed over; the row belongs to the test parameter and so outlives the
    // BuildTip call.
    conditions.failedAccounts = &c.failed;
    icon.BuildTip(conditions);
    EXPECT_STREQ(icon.tip, c.tip) << c.description;
}

INSTANTIATE_TEST_SUITE_P(Tips, FailureTipTest, testing::ValuesIn(kFailureTips));

// One row of the image table: the first five values describe the icon, the two flags the program's
// state.
struct CImageCase
{
    const char* description;
    std::int32_t newCount;
    std::int32_t unreadCount;
    std::uint32_t showUnread;
    std::uint32_t blinking;
    // Matters only while blinking is 1; a row with phase 1 and blinking 0 expects the plain
    // new-mail image.
    std::uint32_t blinkPhase;
    bool suspended;
    bool errorFlag;
    TrayImage image;
};

// Read together, the rows give this precedence: an error without new mail comes first, then
// suspension, then new mail, then unread mail if shown, then the normal image. The error therefore
// beats suspension only when there is no new mail: 0 new, suspended and error gives the error
// image, but 2 new with the same flags gives the suspended one.
const CImageCase kImages[] = {
    {"nothing", 0, 0, 0, 0, 0, false, false, TrayImageNormal},
    {"new mail", 2, 2, 0, 0, 0, false, false, TrayImageNew},
    {"blinking, phase 0", 2, 2, 0, 1, 0, false, false, TrayImageNew},
    {"blinking, phase 1", 2, 2, 0, 1, 1, false, false, TrayImageNewAlternate},
    {"phase 1 without blinking", 2, 2, 0, 0, 1, false, false, TrayImageNew},
    {"unread, not shown", 0, 3, 0, 0, 0, false, false, TrayImageNormal},
    {"unread, shown", 0, 3, 1, 0, 0, false, false, TrayImageUnread},
    {"unread shown beside new mail", 1, 3, 1, 0, 0, false, false, TrayImageNew},
    {"suspended without mail", 0, 0, 0, 0, 0, true, false, TrayImageSuspended},
    {"suspended with new mail", 2, 2, 0, 1, 1, true, false, TrayImageSuspended},
    {"suspended with unread", 0, 3, 1, 0, 0, true, false, TrayImageSuspended},
    {"error without mail", 0, 0, 0, 0, 0, false, true, TrayImageError},
    {"error over unread", 0, 3, 1, 0, 0, false, true, TrayImageError},
    {"error over suspension", 0, 0, 0, 0, 0, true, true, TrayImageError},
    {"new mail over the error", 2, 2, 0, 0, 0, false, true, TrayImageNew},
    {"new mail, suspended, error", 2, 2, 0, 0, 0, true, true, TrayImageSuspended},
};

class ChooseImageTest : public testing::TestWithParam<CImageCase>
{
};

// The rules overlap on purpose in many rows, so changing their order in ChooseImage shows up here
// even when each rule still works alone.
TEST_P(ChooseImageTest, LaterRulesOverrideEarlierOnes)
{
    const CImageCase& c = GetParam();
    CTrayIcon icon;
    icon.newCount = c.newCount;
    icon.unreadCount = c.unreadCount;
    icon.ShowUnread = c.showUnread;
    icon.blinking = c.blinking;
    icon.blinkPhase = c.blinkPhase;
    CTrayConditions conditions;
    conditions.suspended = c.suspended;
    conditions.errorFlag = c.errorFlag;
    EXPECT_EQ(icon.ChooseImage(conditions), c.image) << c.description;
}

INSTANTIATE_TEST_SUITE_P(Images, ChooseImageTest, testing::ValuesIn(kImages));

// Pins the defaults that other tests rely on, such as the all-accounts setting and the visible
// name. Ids are never compared with fixed numbers, since icons made by earlier tests have already
// used some up.
TEST(TrayIconTest, StartsWithEveryDefaultAndANewId)
{
    CTrayIcon first;
    CTrayIcon second;
    EXPECT_NE(first.id, 0u);
    // Holds only while no other icon is constructed between the two.
    EXPECT_EQ(second.id, first.id + 1);
    EXPECT_STREQ(first.Name, "New Icon");
    EXPECT_EQ(first.notInTray, 1u);
    EXPECT_EQ(first.AllMailSystems, 1u);
    EXPECT_EQ(first.ShowName, 1u);
    EXPECT_TRUE(SameColour(first.colour, kSilver));
    // The braces make the constant unsigned for the comparison and would refuse to compile a value
    // that does not fit.
    EXPECT_EQ(first.GetMouseCommand(false, false), unsigned{IDM_RUN_MAIL_PROGRAM});
    EXPECT_EQ(first.accountNames.GetCount(), 0u);
    EXPECT_STREQ(first.DefaultAccount, "");
    EXPECT_STREQ(first.Password, "");
}

// An edited icon whose every field differs from the defaults.
void MakeEdited(CTrayIcon& icon)
{
    CopyText(icon.Name, "Work", sizeof icon.Name);
    icon.AllMailSystems = 0;
    icon.AddAccountName("A");
    icon.AddAccountName("B");
    CopyText(icon.DefaultAccount, "B", sizeof icon.DefaultAccount);
    icon.colour = kPureRed;
    icon.ShowName = 0;
    icon.newCount = 4;
    icon.PromptOptionsAccounts = 1;
    CopyText(icon.Password, "secret", sizeof icon.Password);
    // Differs from the default MouseCheckNow, so the general copy test can tell whether the mouse
    // actions were carried over.
    icon.CtrlDoubleClickCommand = MouseViewLog;
}

// A full copy takes over the id as well, so it stands for the same icon as the original instead of
// being a new one.
TEST(TrayIconTest, CopyTakesEveryFieldTheIdAndItsOwnAccountNames)
{
    CTrayIcon original;
    MakeEdited(original);
    CTrayIcon copy;
    // A name already in the target must vanish. If CopyFrom merely appended, the count checked
    // below would be 3 instead of 2.
    copy.AddAccountName("stale");
    copy.CopyFrom(original);
    // Emptied before the checks: if the copy shared the original's name entries, they would be
    // gone by now.
    original.ClearAccountNames();

    EXPECT_EQ(copy.id, original.id);
    EXPECT_STREQ(copy.Name, "Work");
    ASSERT_EQ(copy.accountNames.GetCount(), 2u);
    EXPECT_STREQ(copy.AccountNameAt(0), "A");
    EXPECT_STREQ(copy.AccountNameAt(1), "B");
    EXPECT_STREQ(copy.DefaultAccount, "B");
    EXPECT_TRUE(SameColour(copy.colour, kPureRed));
    EXPECT_EQ(copy.newCount, 4);
    EXPECT_EQ(copy.PromptOptionsAccounts, 1u);
    EXPECT_STREQ(copy.Password, "secret");
    EXPECT_EQ(copy.CtrlDoubleClickCommand, MouseViewLog);
}

// The general copy takes the id, name, accounts and colour. The prompts, password and mouse
// actions of the target must keep their own values, here the defaults of a fresh icon.
TEST(TrayIconTest, GeneralCopyLeavesPasswordPromptsAndMouseActions)
{
    CTrayIcon edited;
    MakeEdited(edited);
    CTrayIcon target;
    target.CopyGeneralFrom(edited);

    EXPECT_EQ(target.id, edited.id);
    EXPECT_STREQ(target.Name, "Work");
    EXPECT_EQ(target.AllMailSystems, 0u);
    EXPECT_STREQ(target.AccountNameAt(1), "B");
    EXPECT_TRUE(SameColour(target.colour, kPureRed));
    EXPECT_EQ(target.PromptOptionsAccounts, 0u);
    EXPECT_STREQ(target.Password, "");
    EXPECT_EQ(target.CtrlDoubleClickCommand, MouseCheckNow);
}

// Both conditions are needed: HideIconIfNoNew is set and newCount is 0. One new message brings the
// icon back without touching the setting.
TEST(TrayIconTest, HiddenOnlyWithoutNewMailWhenAskedTo)
{
    CTrayIcon icon;
    EXPECT_FALSE(icon.IsToBeHidden());
    icon.HideIconIfNoNew = 1;
    EXPECT_TRUE(icon.IsToBeHidden());
    icon.newCount = 1;
    EXPECT_FALSE(icon.IsToBeHidden());
}

// Announced mail starts the icons with new mail blinking; a click stops them
// all and resets the phase; without new mail an icon stays quiet.
TEST(TrayIconTest, BlinksFromAnnouncementToAcknowledgement)
{
    CTrayIcon withMail;
    withMail.newCount = 2;
    CTrayIcon without;

    withMail.SetAcknowledged(1);
    without.SetAcknowledged(1);
    // ToggleBlink may be called on any icon at any time; it has to leave the phase alone unless
    // the icon is blinking.
    withMail.ToggleBlink();
    EXPECT_EQ(withMail.blinkPhase, 0u) << "an acknowledged icon does not blink";

    withMail.SetAcknowledged(0);
    without.SetAcknowledged(0);
    EXPECT_EQ(withMail.blinking, 1u);
    EXPECT_EQ(without.blinking, 0u);
    withMail.ToggleBlink();
    EXPECT_EQ(withMail.blinkPhase, 1u);
    // The phase goes from 1 to 0 and back to 1 over these two calls, which shows that it
    // alternates between two values and does not count up.
    withMail.ToggleBlink();
    withMail.ToggleBlink();
    EXPECT_EQ(withMail.blinkPhase, 1u);

    // Acknowledged while the phase is 1, so the reset to 0 checked below is a real change.
    withMail.SetAcknowledged(1);
    EXPECT_EQ(withMail.blinking, 0u);
    EXPECT_EQ(withMail.blinkPhase, 0u);
    EXPECT_EQ(withMail.acknowledged, 1u);
}

// A second announcement while already alerted keeps the icon blinking.
TEST(TrayIconTest, AnnouncingAgainKeepsBlinking)
{
    CTrayIcon icon;
    icon.newCount = 1;
    icon.SetAcknowledged(0);
    icon.ToggleBlink();
    icon.SetAcknowledged(0);
    EXPECT_EQ(icon.blinking, 1u);
    // The phase survives the second announcement. A reset to 0 here would make the blinking
    // stutter whenever more mail is announced.
    EXPECT_EQ(icon.blinkPhase, 1u);
}

struct CMouseCase
{
    bool shift;
    bool ctrl;
    unsigned command;
};

// Uses the default command of each key combination. With both keys held the result is the Shift
// command, not the Ctrl one.
TEST(TrayIconTest, MouseCommandOfTheKeysHeldShiftFirst)
{
    // Being const, the icon also proves that looking up a command changes nothing.
    const CTrayIcon icon;
    const CMouseCase cases[] = {
        {false, false, IDM_RUN_MAIL_PROGRAM},
        {true, false, IDM_COMPOSE_MESSAGE},
        {false, true, IDM_CHECK_NOW},
        {true, true, IDM_COMPOSE_MESSAGE},
    };
    for (const CMouseCase& c : cases)
        EXPECT_EQ(icon.GetMouseCommand(c.shift, c.ctrl), c.command)
            << "shift " << c.shift << ", ctrl " << c.ctrl;
}

// Actions 0 to 6 each have a meaning. Values outside that range, tried here with 7 and -1, fall
// back to running the mail program, so a bad stored number still yields a usable command.
TEST(TrayIconTest, EveryMouseActionHasItsCommand)
{
    const std::pair<std::int32_t, unsigned> actions[] = {
        {0, IDM_RUN_MAIL_PROGRAM}, {1, IDM_COMPOSE_MESSAGE},  {2, IDM_ENVELOPE_INFORMATION},
        {3, IDM_CHECK_NOW},        {4, IDM_ACCOUNTS},         {5, IDM_OPTIONS},
        {6, IDM_VIEW_LOG},         {7, IDM_RUN_MAIL_PROGRAM}, {-1, IDM_RUN_MAIL_PROGRAM},
    };
    for (const auto& [action, command] : actions)
    {
        CTrayIcon icon;
        icon.DoubleClickCommand = action;
        EXPECT_EQ(icon.GetMouseCommand(false, false), command) << "action " << action;
    }
}

// Names are compared whole, ignoring case: "work mail" finds "Work Mail", but the part "Work" does
// not. The empty name belongs to no icon that lists its accounts.
TEST(TrayIconTest, IncludesAccountsRegardlessOfLetterCase)
{
    CTrayIcon icon;
    EXPECT_TRUE(icon.IncludesAccount("anything")) << "an all-accounts icon";
    icon.AllMailSystems = 0;
    icon.AddAccountName("Work Mail");
    icon.AddAccountName("Home");
    EXPECT_TRUE(icon.IncludesAccount("work mail"));
    EXPECT_TRUE(icon.IncludesAccount("HOME"));
    EXPECT_FALSE(icon.IncludesAccount("Work"));
    EXPECT_FALSE(icon.IncludesAccount(""));
}

TEST(TrayIconTest, AccountNamesAreCopiedAndCut)
{
    CTrayIcon icon;
    std::string name = "Office";
    icon.AddAccountName(name.c_str());
    // Altering the caller's string afterwards shows that the icon kept its own copy of the text.
    name[0] = 'X';
    // The 70 characters exceed kIconAccountNameSize, so the stored name is cut to one less than
    // that size, leaving room for the terminator. The temporary string lives until the call
    // returns.
    icon.AddAccountName(std::string(70, 'n').c_str());
    EXPECT_STREQ(icon.AccountNameAt(0), "Office");
    EXPECT_EQ(std::string(icon.AccountNameAt(1)), std::string(kIconAccountNameSize - 1, 'n'));
    // Two names are stored, so index 2 is the first one past the end and must give null instead of
    // reading beyond the list.
    EXPECT_EQ(icon.AccountNameAt(2), nullptr);
    icon.ClearAccountNames();
    EXPECT_EQ(icon.accountNames.GetCount(), 0u);
}

// An owning account list built from names.
class AccountsFixture : public testing::Test
{
  protected:
    void AddAccount(const char* name)
    {
        CMailAccount* account = CreateAccount(MailSystemPop3);
        CopyText(account->Name, name, sizeof account->Name);
        // Hands the account over to the list, which deletes it together with the fixture; a test
        // must not delete it.
        accounts.AddTail(account);
    }

    CItemList accounts{true};
};

using TrayIconAccountsTest = AccountsFixture;

// Unlike IncludesAccount, this lookup respects letter case, so "home" does not find "Home".
TEST_F(TrayIconAccountsTest, DefaultAccountIsFoundByItsExactName)
{
    AddAccount("Work");
    AddAccount("Home");
    CTrayIcon icon;
    CopyText(icon.DefaultAccount, "Home", sizeof icon.DefaultAccount);
    // Stops the test here on failure, as the next line dereferences the result.
    ASSERT_NE(icon.GetDefaultAccount(accounts), nullptr);
    EXPECT_STREQ(icon.GetDefaultAccount(accounts)->Name, "Home");
    CopyText(icon.DefaultAccount, "home", sizeof icon.DefaultAccount);
    EXPECT_EQ(icon.GetDefaultAccount(accounts), nullptr);
}

TEST_F(TrayIconAccountsTest, CollectsTheNamedAccountsInOrderWithGaps)
{
    AddAccount("Work");
    AddAccount("Home");
    CTrayIcon icon;
    // Receives pointers to accounts that the fixture's list already owns, so this list must not
    // delete them.
    CItemList collected;
    icon.CollectAccounts(accounts, collected);
    EXPECT_EQ(collected.GetCount(), 0u) << "an all-accounts icon collects nothing";

    icon.AllMailSystems = 0;
    icon.AddAccountName("Home");
    icon.AddAccountName("Gone");
    icon.AddAccountName("Work");
    icon.CollectAccounts(accounts, collected);
    ASSERT_EQ(collected.GetCount(), 3u);
    EXPECT_EQ(AccountAt(collected, 0), AccountAt(accounts, 1));
    // "Gone" matches no account and leaves a null entry, which keeps every position in step with
    // the icon's own name list. Code that walks the result has to expect nulls.
    EXPECT_EQ(AccountAt(collected, 1), nullptr);
    EXPECT_EQ(AccountAt(collected, 2), AccountAt(accounts, 0));
}

// The list functions work on g_icons, which each test here fills and empties.
class IconListTest : public AccountsFixture
{
  protected:
    // Runs after a failed assertion too. An icon left behind in g_icons would take part in the
    // next test's counts and repairs.
    void TearDown() override { DeleteAllIcons(); }

    // Adds an icon owned by g_icons. The returned reference stays valid only until DeleteAllIcons,
    // so nothing may use it after TearDown. An empty name list makes an all-accounts icon.
    static CTrayIcon& AddIcon(const std::vector<const char*>& accountNames = {},
                              const char* defaultAccount = "")
    {
        auto* icon = new CTrayIcon;
        icon->AllMailSystems = accountNames.empty() ? 1 : 0;
        for (const char* name : accountNames)
            icon->AddAccountName(name);
        CopyText(icon->DefaultAccount, defaultAccount, sizeof icon->DefaultAccount);
        g_icons.AddTail(static_cast<CListItem*>(icon));
        return *icon;
    }
};

// A replacement for an all-accounts icon is the first account, here "Work". For an icon with named
// accounts it is the first name, provided that account exists: "Home" does, while "Old" does not
// and leaves the default as it was, even though "Work" follows it.
TEST_F(IconListTest, RepairsOnlyDefaultsThatNameNoAccount)
{
    AddAccount("Work");
    AddAccount("Home");
    CTrayIcon& allRemoved = AddIcon({}, "Removed");
    CTrayIcon& allValid = AddIcon({}, "Home");
    CTrayIcon& namedFirstExists = AddIcon({"Home", "Work"}, "Removed");
    CTrayIcon& namedNoneExist = AddIcon({"Old", "Work"}, "Removed");
    CTrayIcon& namedEmpty = AddIcon({}, "");
    // Set afterwards because AddIcon would treat the empty name list as all accounts; this case
    // needs an icon that names none.
    namedEmpty.AllMailSystems = 0;

    RepairDefaultAccounts(accounts);

    EXPECT_STREQ(allRemoved.DefaultAccount, "Work");
    EXPECT_STREQ(allValid.DefaultAccount, "Home");
    EXPECT_STREQ(namedFirstExists.DefaultAccount, "Home");
    EXPECT_STREQ(namedNoneExist.DefaultAccount, "Removed") << "only the first name is tried";
    EXPECT_STREQ(namedEmpty.DefaultAccount, "");
}

// With no account to fall back on, even a default that names nothing has to stay.
TEST_F(IconListTest, RepairWithoutAccountsChangesNothing)
{
    CTrayIcon& icon = AddIcon({}, "Removed");
    RepairDefaultAccounts(accounts);
    EXPECT_STREQ(icon.DefaultAccount, "Removed");
}

TEST_F(IconListTest, FindsIconsById)
{
    CTrayIcon& first = AddIcon();
    CTrayIcon& second = AddIcon();
    EXPECT_EQ(FindById(second.id), &second);
    EXPECT_EQ(FindById(first.id), &first);
    // No icon carries id 0, so it can serve as "no icon".
    EXPECT_EQ(FindById(0), nullptr);
}

// Each record counts towards every icon that includes its account, letter
// case aside; the totals are those of the plain count.
TEST_F(IconListTest, CountsAreRebuiltPerIconFromTheMessages)
{
    CTrayIcon& all = AddIcon();
    CTrayIcon& work = AddIcon({"work"});
    CTrayIcon& other = AddIcon({"Other"});
    // Stale numbers that must be gone after the count, although no message belongs to this icon.
    other.newCount = 9;
    other.unreadCount = 9;

    CMessageList messages;
    // Work's three records give 1 new and 2 unread, Home's two give 1 and 1. The all-accounts icon
    // and the totals therefore show 2 new and 3 unread.
    const std::pair<const char*, std::int32_t> records[] = {
        {"Work", MessageOld},    {"Work", MessageAnnounced}, {"Home", MessageNew},
        {"Home", MessageHidden}, {"Work", MessageUnseen},
    };
    int uid = 0;
    for (const auto& [account, state] : records)
    {
        auto* message = new CMessageInfo;
        message->SetAccount(account);
        // Gives the records the ids "1" to "5", so no two messages of an account share one.
        message->SetUid(std::to_string(++uid).c_str());
        message->state = state;
        AddMessage(messages, message);
    }

    // The starting value -1 shows that the totals are written afresh: adding to them would give 1
    // and 2.
    std::int32_t newCount = -1;
    std::int32_t unreadCount = -1;
    CountNewAndUnread(messages, newCount, unreadCount, g_icons);
    EXPECT_EQ(newCount, 2);
    EXPECT_EQ(unreadCount, 3);
    EXPECT_EQ(all.newCount, 2);
    EXPECT_EQ(all.unreadCount, 3);
    EXPECT_EQ(work.newCount, 1);
    EXPECT_EQ(work.unreadCount, 2);
    EXPECT_EQ(other.newCount, 0);
    EXPECT_EQ(other.unreadCount, 0);

    // Adds to the existing counts instead of replacing them: 1 + 1 = 2 new and 2 + 4 = 6 unread
    // for the Work icon.
    AddCounts("WORK", 1, 4);
    EXPECT_EQ(work.newCount, 2);
    EXPECT_EQ(work.unreadCount, 6);
    EXPECT_EQ(other.unreadCount, 0);
    ResetCounts();
    EXPECT_EQ(all.newCount, 0);
    EXPECT_EQ(work.unreadCount, 0);
}

TEST_F(IconListTest, AcknowledgementAndBlinkingReachEveryIcon)
{
    CTrayIcon& withMail = AddIcon();
    CTrayIcon& without = AddIcon();
    withMail.newCount = 1;
    // The alert has to come first, since toggling affects only icons that already blink.
    SetAcknowledgedAll(0);
    ToggleBlinkAll();
    EXPECT_EQ(withMail.blinking, 1u);
    EXPECT_EQ(withMail.blinkPhase, 1u);
    EXPECT_EQ(without.blinking, 0u);
    SetAcknowledgedAll(1);
    // Toggling after the acknowledgement must leave the phase at 0 on every icon.
    ToggleBlinkAll();
    EXPECT_EQ(withMail.blinking, 0u);
    EXPECT_EQ(withMail.blinkPhase, 0u);
}

} // namespace
