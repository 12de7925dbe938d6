// The notification pass over crafted message lists: who notifies each
// message, what it does, the states it leaves, the icons' counts and whether
// they alert; and the repeat timer's minutes.
#include "notify/NotifyPass.h"
#include "accounts/AccountList.h"
#include "accounts/MailAccount.h"
#include "base/TextHelpers.h"
#include "check/MessageList.h"
#include "notify/PrintMessage.h"
#include "tests/core/TestSupport.h"
#include "tray/IconList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using Events = std::vector<std::string>;

// Writes down what the pass asks of the platform.
class CRecordingPlatform : public CNotifyPlatform
{
  public:
    // Each recorded event is one short string, and the tests compare the whole list, so both the
    // wording here and the order of the calls are part of what they check.
    void Beep() override { events.push_back("beep"); }
    // Left out of the events, so no expected list says whether the pass restarts the cascade.
    void RestartCascade() override {}
    bool ShowNotificationWindow(const CMessageInfo& message, const char* templ) override
    {
        // A null template is written as "-", which is why a window without one reads "window hello
        // -" in the expected lists.
        events.push_back(std::string("window ") + message.subject + " " + (templ != nullptr ? templ : "-"));
        return true;
    }
    void PlayMediaFile(const char* file, const char* params, const char*) override
    {
        events.push_back(std::string("media ") + file + " " + (params != nullptr ? params : "-"));
    }
    bool IsEnvelopeOpen() override { return false; }
    void ShowEnvelope() override { events.push_back("envelope"); }
    void ReplyOrForward(CMailAccount& account, const CMessageInfo& message, const char* prefix,
                        const char* recipients, const char* text, int quote) override
    {
        events.push_back(std::string(prefix) + message.subject + " to " + recipients + " on " + account.Name +
                         " [" + text + "] quote " + std::to_string(quote));
    }
    void DeleteOnServer(CMailAccount& account, const CMessageInfo& message) override
    {
        events.push_back(std::string("delete ") + message.uid + " on " + account.Name);
    }
    void PrintMessage(const CMessageInfo& message) override
    {
        events.push_back(std::string("print ") + message.subject);
    }
    void StartRepeatTimer() override { events.push_back("timer on"); }
    void StopRepeatTimer() override { events.push_back("timer off"); }

    Events events;
};

// A rule that picks out the messages whose subject contains match.
struct CRuleSpec
{
    // The cases fill these fields by position, so their order must not change. In {"hello", 1, 0,
    // 0, 0, ActionNone, 0, 0} the last 0 is enabled, which switches the rule off. A field left out
    // keeps the default given here, so a rule written with just a match is enabled and silent.
    const char* match;
    std::uint32_t noNotify = 0;
    std::uint32_t beep = 0;
    std::uint32_t window = 0;
    std::uint32_t hide = 0;
    std::uint32_t action = ActionNone;
    std::uint32_t repeatMinutes = 0;
    std::uint32_t enabled = 1;
    const char* mediaParams = nullptr;
};

struct CMessageSpec
{
    const char* subject;
    // The numeric value comes back in the text that States() builds, so the expected lists carry
    // numbers: MessageOld is 1, MessageAnnounced 3 and MessageHidden 4.
    std::int32_t state;
    // The fixture creates the accounts Home and Work. A case that needs mail without an account
    // uses another name, such as "Gone".
    const char* account = "Home";
    const char* received = "2003/07/01 10:00:00";
};

// Equal to the default received time of a message, so a message with no time of its own counts as
// received since the start. The case with "late" and "early" tests this edge: 10:00:00 sounds and
// 09:59:59 does not.
constexpr char kRepeatStart[] = "2003/07/01 10:00:00";

// The pass works on global lists and settings. SetUp fills them and TearDown must put back
// whatever a test may have changed, or the next test in the same process starts from leftovers.
class NotifyPassFixture : public testing::Test
{
  protected:
    void SetUp() override
    {
        SetNotifyPlatform(&platform);
        auto* notification = new CDefaultNotification;
        // Only the envelope is switched on here. The beep that the default cases also expect comes
        // from the values a new CDefaultNotification starts with.
        notification->Envelope = 1;
        g_notifications.defaultNotification = notification;
        for (const char* name : {"Home", "Work"})
        {
            CMailAccount* account = CreateAccount(MailSystemPop3);
            CopyText(account->Name, name, sizeof account->Name);
            g_accounts.AddTail(static_cast<CListItem*>(account));
        }
        icon = new CTrayIcon;
        // With AllMailSystems off, the icon covers the mail of Home alone. This lets the cases
        // tell the two accounts apart: a new message on Work is announced by the rules but leaves
        // both of the icon's counts at 0.
        icon->AddAccountName("Home");
        icon->AllMailSystems = 0;
        g_icons.AddTail(static_cast<CListItem*>(icon));
    }

    void TearDown() override
    {
        // The platform is a member of the fixture and dies with it, so the global pointer to it
        // must be cleared here.
        SetNotifyPlatform(nullptr);
        // One test has already deleted the default and set the pointer to null. Deleting null does
        // nothing, so this line serves both situations.
        delete g_notifications.defaultNotification;
        g_notifications.defaultNotification = nullptr;
        g_notifications.RemoveRules();
        g_notifications.UseDefault = UseDefaultAlways;
        // The flag is cleared directly instead of through the platform, which is no longer
        // registered at this point.
        g_notifications.repeatTimerRunning = false;
        g_notifications.repeatStart[0] = '\0';
        DeleteAccounts(g_accounts);
        // This also disposes of the fixture's own icon, so the icon member must not be deleted
        // separately.
        DeleteAllIcons();
        while (g_messages.GetCount() > 0)
            g_messages.DeleteAt(0);
    }

    // Appends the rule at the end of the list, so the order of the calls is the order in which the
    // rules are tried. The returned reference lets a test change fields that the spec cannot
    // express, but it holds only until TearDown removes the rules.
    static CNotification& AddRule(const CRuleSpec& spec)
    {
        auto* rule = new CNotification;
        rule->condition.Enabled = spec.enabled;
        rule->condition.SubjectCondition = OperatorContains;
        CopyText(rule->condition.SubjectText, spec.match, sizeof rule->condition.SubjectText);
        rule->NoNotify = spec.noNotify;
        rule->Beep = spec.beep;
        rule->Message = spec.window;
        rule->action.Hide = spec.hide;
        rule->action.ActionType = spec.action;
        // The recipient and text are given to all rules, including those with no action, as
        // ActionType decides whether they are used. A forward goes to this address, while a reply
        // goes to the message's author, "Ann".
        ReplaceText(rule->action.ActionTo, "bob@example.org");
        ReplaceText(rule->action.ActionText, "FYI");
        // Repeat follows from the minutes: 2 gives a repeating rule and 0 a plain one. A rule that
        // repeats with 0 minutes has to have Repeat set afterwards through the returned reference.
        rule->Repeat = spec.repeatMinutes > 0 ? 1 : 0;
        rule->RepeatMinutes = spec.repeatMinutes;
        // Null means no media file at all, so a case asks for one just by giving parameters.
        // "/from %A" must reach the platform as /from "Ann", with the author filled in and quoted.
        if (spec.mediaParams != nullptr)
        {
            rule->MediaFile = 1;
            ReplaceText(rule->MediaFilePath, "tune.exe");
            ReplaceText(rule->MediaFileParams, spec.mediaParams);
        }
        g_notifications.rules.AddTail(static_cast<CListItem*>(rule));
        return *rule;
    }

    static CMessageInfo& AddMessage(const CMessageSpec& spec)
    {
        auto* message = new CMessageInfo;
        // The uid is made from the subject, so two messages of one test need different subjects.
        // The delete event shows it as "uid-hello".
        message->SetUid((std::string("uid-") + spec.subject).c_str());
        message->SetAuthor("Ann");
        message->SetSubject(spec.subject);
        message->SetAccount(spec.account);
        message->SetReceived(spec.received);
        message->state = spec.state;
        // The leading :: is needed because this method has the same name as the global function
        // and hides it. ASSERT_TRUE cannot stand here, since it returns without a value and this
        // method returns a reference.
        EXPECT_TRUE(::AddMessage(g_messages, message));
        return *message;
    }

    // Gives the list as the pass left it, in order, as "subject=state". A message that was dropped
    // is missing from the result, so one comparison checks both the states and which messages
    // remain.
    static std::vector<std::string> States()
    {
        std::vector<std::string> states;
        for (std::uint32_t i = 0; i < g_messages.GetCount(); ++i)
        {
            const CMessageInfo* message = MessageAt(g_messages, i);
            states.push_back(std::string(message->subject) + "=" + std::to_string(message->state));
        }
        return states;
    }

    CRecordingPlatform platform;
    // Owned by g_icons once SetUp has added it. The pointer is kept here so that tests can read
    // the counts.
    CTrayIcon* icon = nullptr;
};

struct CPassCase
{
    // The fields are filled by position in kPassCases. Those up to repeat are the input of the
    // pass, the rest what it must leave behind.
    const char* name;
    std::uint32_t useDefault;
    std::vector<CRuleSpec> rules;
    std::vector<CMessageSpec> messages;
    // Handed to NotifyNewMail as its second argument, with repeat as the third. With again set,
    // mail that is already announced is notified once more but its rule's action is not run; with
    // repeat set, only rules that are due sound.
    int again;
    int repeat;
    Events events;
    std::vector<std::string> states;
    // Announced mail counts as both new and unread. Old mail, and mail silenced by a NoNotify
    // rule, counts as unread only, giving 0 and 1. Hidden mail counts as neither.
    std::int32_t iconNew;
    std::int32_t iconUnread;
    // The icon alerts (blinks); otherwise it is acknowledged or left quiet.
    bool alerting;
};

// These two stand above kPassCases because its rows copy them, and objects in one source file are
// initialised in the order they are written. kBeeper beeps and opens a window; kSilencer sets
// NoNotify.
const CRuleSpec kBeeper{"hello", 0, 1, 1};
const CRuleSpec kSilencer{"hello", 1};

// The default notification beeps and shows the envelope.
const CPassCase kPassCases[] = {
    {"DefaultAloneAnnouncesNewMail",
     UseDefaultAlways,
     {},
     {{"hello", MessageNew}},
     0,
     0,
     {"beep", "envelope"},
     {"hello=3"},
     1,
     1,
     true},
    {"AlwaysRunsTheDefaultBesideANoNotifyRule",
     UseDefaultAlways,
     {kSilencer},
     {{"hello", MessageNew}},
     0,
     0,
     {"beep", "envelope"},
     {"hello=3"},
     0,
     1,
     false},
    {"NoNotifyRuleSilencesWhenTheDefaultWaitsForNoMatch",
     UseDefaultWhenNoRuleMatches,
     {kSilencer},
     {{"hello", MessageNew}},
     0,
     0,
     {},
     {"hello=3"},
     0,
     1,
     false},
    {"MatchingRuleReplacesTheDefault",
     UseDefaultWhenNoRuleMatches,
     {kBeeper},
     {{"hello", MessageNew}, {"other", MessageNew}},
     0,
     0,
     {"beep", "window hello -", "beep", "envelope"},
     {"hello=3", "other=3"},
     2,
     2,
     true},
    {"NeverRunsNoDefaultAndDoesNotAlert",
     UseDefaultNever,
     {},
     {{"hello", MessageNew}},
     0,
     0,
     {},
     {"hello=3"},
     1,
     1,
     false},
    {"OnlyTheFirstMatchingRuleIsLookedAt",
     UseDefaultWhenNoRuleMatches,
     {kSilencer, kBeeper},
     {{"hello", MessageNew}},
     0,
     0,
     {},
     {"hello=3"},
     0,
     1,
     false},
    {"DisabledRuleIsPassedOver",
     UseDefaultNever,
     {{"hello", 1, 0, 0, 0, ActionNone, 0, 0}, kBeeper},
     {{"hello", MessageNew}},
     0,
     0,
     {"beep", "window hello -"},
     {"hello=3"},
     1,
     1,
     true},
    {"HiddenMailLeavesTheCountsAndAcknowledges",
     UseDefaultWhenNoRuleMatches,
     {{"hello", 0, 0, 0, 1}},
     {{"hello", MessageNew}},
     0,
     0,
     {},
     {"hello=4"},
     0,
     0,
     false},
    {"DeletedMailIsDroppedAndAcknowledges",
     UseDefaultWhenNoRuleMatches,
     {{"hello", 0, 0, 0, 0, ActionDelete}},
     {{"hello", MessageNew}},
     0,
     0,
     {"delete uid-hello on Home"},
     {},
     0,
     0,
     false},
    {"ActionForAnUnknownAccountDoesNothing",
     UseDefaultWhenNoRuleMatches,
     {{"hello", 0, 0, 0, 0, ActionDelete}},
     {{"hello", MessageNew, "Gone"}},
     0,
     0,
     {},
     {"hello=3"},
     0,
     0,
     false},
    {"ForwardAndReplyGoThroughTheMessagesAccount",
     UseDefaultWhenNoRuleMatches,
     {{"fwd", 0, 0, 0, 0, ActionForward}, {"re", 0, 0, 0, 0, ActionReply}},
     {{"fwd", MessageNew, "Work"}, {"re", MessageNew}},
     0,
     0,
     {"FW: fwd to bob@example.org on Work [FYI] quote 1", "Re: re to Ann on Home [FYI] quote 1"},
     {"fwd=3", "re=3"},
     1,
     1,
     true},
    {"PrintAction",
     UseDefaultNever,
     {{"hello", 0, 0, 0, 0, ActionPrint}},
     {{"hello", MessageNew}},
     0,
     0,
     {"print hello"},
     {"hello=3"},
     1,
     1,
     true},
    {"AgainNotifiesAnnouncedMailWithoutTheAction",
     UseDefaultWhenNoRuleMatches,
     {{"hello", 0, 1, 0, 0, ActionForward}},
     {{"hello", MessageAnnounced}},
     1,
     0,
     {"beep"},
     {"hello=3"},
     1,
     1,
     false},
    {"AnnouncedMailCountsButIsNotNotifiedAgain",
     UseDefaultAlways,
     {},
     {{"hello", MessageAnnounced}},
     0,
     0,
     {},
     {"hello=3"},
     1,
     1,
     false},
    {"OldCountsAsUnreadAndUnseenGoes",
     UseDefaultAlways,
     {},
     {{"old", MessageOld}, {"unseen", MessageUnseen}, {"hidden", MessageHidden}},
     0,
     0,
     {},
     {"old=1", "hidden=4"},
     0,
     1,
     false},
    {"OtherAccountsMailIsNotOnTheIcon",
     UseDefaultNever,
     {},
     {{"hello", MessageNew, "Work"}},
     0,
     0,
     {},
     {"hello=3"},
     0,
     0,
     false},
    {"RuleMediaParametersAreExpandedAndQuoted",
     UseDefaultNever,
     {{"hello", 0, 0, 0, 0, ActionNone, 0, 1, "/from %A"}},
     {{"hello", MessageNew}},
     0,
     0,
     {"media tune.exe /from \"Ann\""},
     {"hello=3"},
     1,
     1,
     true},
    // Due: the rule's counter is 0; "late" was received after the start of
    // the repeats, "early" before; "plain" has a rule that does not repeat.
    {"RepeatSoundsOnlyDueRulesForMailSinceTheStart",
     UseDefaultWhenNoRuleMatches,
     {{"late", 0, 1, 1, 0, ActionForward, 2}, {"early", 0, 1, 0, 0, ActionNone, 2}, {"plain", 0, 1}},
     {{"late", MessageAnnounced, "Home", "2003/07/01 10:00:00"},
      {"early", MessageAnnounced, "Home", "2003/07/01 09:59:59"},
      {"plain", MessageAnnounced, "Home", "2003/07/01 11:00:00"}},
     0,
     1,
     {"beep", "window late -"},
     {"late=3", "early=3", "plain=3"},
     3,
     3,
     true},
};

// Adds the parameter to the common fixture instead of building it in, so the plain TEST_F tests
// below can share the same setup.
class NotifyPassTest : public NotifyPassFixture, public testing::WithParamInterface<CPassCase>
{
};

TEST_P(NotifyPassTest, AnnouncesAsTheRulesSay)
{
    const CPassCase& c = GetParam();
    g_notifications.UseDefault = c.useDefault;
    // Set for all cases, though it is the repeating one that depends on it to separate "late" from
    // "early".
    CopyText(g_notifications.repeatStart, kRepeatStart, sizeof g_notifications.repeatStart);
    for (const CRuleSpec& rule : c.rules)
        AddRule(rule);
    for (const CMessageSpec& message : c.messages)
        AddMessage(message);
    // No case expects 7, so the comparison below fails if the pass does not write the count, even
    // where the right answer is 0.
    icon->newCount = 7;

    NotifyNewMail(g_messages, c.again, c.repeat);

    EXPECT_EQ(platform.events, c.events);
    EXPECT_EQ(States(), c.states);
    EXPECT_EQ(icon->newCount, c.iconNew);
    EXPECT_EQ(icon->unreadCount, c.iconUnread);
    EXPECT_EQ(icon->blinking != 0, c.alerting);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotifyPassTest, testing::ValuesIn(kPassCases), CaseName());

// Without a default notification the pass must stop before it touches anything. The unseen
// message, which a normal pass drops, is still there with state 0, and the icon keeps its 3.
TEST_F(NotifyPassFixture, NoDefaultNotificationDoesNothing)
{
    delete g_notifications.defaultNotification;
    g_notifications.defaultNotification = nullptr;
    AddMessage({"gone", MessageUnseen});
    icon->newCount = 3;

    NotifyNewMail(g_messages, 0, 0);

    EXPECT_EQ(States(), (std::vector<std::string>{"gone=0"}));
    EXPECT_EQ(icon->newCount, 3);
    EXPECT_TRUE(platform.events.empty());
}

// The first pass beeps and forwards; the second, with again set, adds one more beep and no second
// forward. The default is set to wait for no match, so both beeps come from the rule.
TEST_F(NotifyPassFixture, ActionRunsOnceAcrossAPassAndNotifyAgain)
{
    AddRule({"hello", 0, 1, 0, 0, ActionForward});
    g_notifications.UseDefault = UseDefaultWhenNoRuleMatches;
    AddMessage({"hello", MessageNew});

    NotifyNewMail(g_messages, 0, 0);
    NotifyNewMail(g_messages, 1, 0);

    EXPECT_EQ(platform.events,
              (Events{"beep", "FW: hello to bob@example.org on Home [FYI] quote 1", "beep"}));
}

TEST_F(NotifyPassFixture, AcknowledgingStopsTheRepeatsAndAnnouncesNewMail)
{
    // The rule makes no sound and shows nothing. It is here because StartRepeatTimer needs
    // something that repeats before it starts the timer.
    AddRule({"hello", 0, 0, 0, 0, ActionNone, 2});
    CMessageInfo& message = AddMessage({"hello", MessageNew});
    icon->newCount = 1;
    Acknowledge(0);
    // The icon must be blinking at this point, or the check for 0 at the end would prove nothing
    // about Acknowledge(1).
    ASSERT_NE(icon->blinking, 0u);

    StartRepeatTimer("2003/07/01 10:00:00");
    StartRepeatTimer("2003/07/02 10:00:00");
    EXPECT_STREQ(g_notifications.repeatStart, "2003/07/01 10:00:00") << "a running timer keeps its start";
    Acknowledge(1);
    // The second call finds the timer stopped and must not stop it again, so the events hold a
    // single "timer off". In the same way the two starts above give one "timer on".
    Acknowledge(1);

    EXPECT_EQ(platform.events, (Events{"timer on", "timer off"}));
    EXPECT_EQ(icon->blinking, 0u);
    // No pass runs in this test, so the change from new to announced does not come from
    // NotifyNewMail.
    EXPECT_EQ(message.state, MessageAnnounced);
}

TEST_F(NotifyPassFixture, NothingRepeatingStartsNoTimer)
{
    AddRule({"hello", 0, 0, 0, 0, ActionNone, 2, 0});
    StartRepeatTimer("2003/07/01 10:00:00");
    EXPECT_FALSE(g_notifications.repeatTimerRunning) << "a disabled rule does not repeat";

    // The disabled rule is still in the list, so the timer that now starts can only be due to the
    // default.
    g_notifications.defaultNotification->Repeat = 1;
    g_notifications.defaultNotification->condition.Enabled = 0;
    StartRepeatTimer("2003/07/01 10:00:00");
    EXPECT_TRUE(g_notifications.repeatTimerRunning) << "the default repeats whatever its Enabled";
}

// Two rules repeating every 2 and every 3 minutes, each with a message of its
// own; the timer ticks as the main window drives it, one pass per due tick.
TEST_F(NotifyPassFixture, RepeatsOfTwoAndThreeMinutesSoundOnTheirOwnMinutes)
{
    AddRule({"two", 0, 0, 1, 0, ActionNone, 2});
    AddRule({"three", 0, 0, 1, 0, ActionNone, 3});
    // AddRule turns 0 minutes into a rule that does not repeat, so Repeat is set by hand. Such a
    // rule has no minute on which it is due and must stay silent in all six.
    AddRule({"never", 0, 0, 1, 0, ActionNone, 0}).Repeat = 1;
    g_notifications.UseDefault = UseDefaultWhenNoRuleMatches;
    for (const char* subject : {"two", "three", "never"})
        AddMessage({subject, MessageAnnounced});
    StartRepeatTimer(kRepeatStart);

    std::vector<Events> minutes;
    for (int minute = 1; minute <= 6; ++minute)
    {
        // Keeps the events of each minute apart. The first round also throws away the "timer on"
        // that StartRepeatTimer recorded.
        platform.events.clear();
        // RepeatTick counts one minute for the repeating rules and returns nonzero if one has
        // become due. The 2-minute rule is due at 2, 4 and 6 and the 3-minute rule at 3 and 6, so
        // minutes 1 and 5 stay empty and minute 6 has both windows, in rule order.
        if (RepeatTick() != 0)
            NotifyNewMail(g_messages, 0, 1);
        minutes.push_back(platform.events);
    }

    EXPECT_EQ(minutes, (std::vector<Events>{{},
                                            {"window two -"},
                                            {"window three -"},
                                            {"window two -"},
                                            {},
                                            {"window two -", "window three -"}}));
}

// The rule "x" does not match "hello", so the message falls to the default. The rule is here to
// make a tick due while the default is not.
TEST_F(NotifyPassFixture, TheDefaultRepeatsOnItsMinutesAndKeepsItsCountOverAReset)
{
    CDefaultNotification& notification = *g_notifications.defaultNotification;
    notification.Repeat = 1;
    notification.RepeatMinutes = 2;
    notification.Envelope = 0;
    CNotification& rule = AddRule({"x", 0, 0, 0, 0, ActionNone, 5});
    // One minute short of 5, so the first tick makes the rule due while the default has counted
    // only 1 of its 2 minutes.
    rule.repeatCount = 4;
    AddMessage({"hello", MessageAnnounced});
    // The start time is written directly instead of calling StartRepeatTimer, which would record
    // "timer on" and spoil the check for no events.
    CopyText(g_notifications.repeatStart, kRepeatStart, sizeof g_notifications.repeatStart);

    EXPECT_EQ(RepeatTick(), 1) << "the rule reaches its fifth minute";
    ResetRepeatCounters();
    EXPECT_EQ(rule.repeatCount, 0u);
    // The reset clears the counters of the rules but not the default's. With its 1 kept, the next
    // tick brings the default to 2 and it beeps; had it been cleared, that tick would not be due.
    EXPECT_EQ(notification.repeatCount, 1u);
    NotifyNewMail(g_messages, 0, 1);
    EXPECT_TRUE(platform.events.empty()) << "the default is not due";
    EXPECT_EQ(RepeatTick(), 1);
    NotifyNewMail(g_messages, 0, 1);
    EXPECT_EQ(platform.events, (Events{"beep"}));
}

// The seconds are cut from the time, so 10:00:00 prints as 10:00. The blank line after the headers
// is there even when the message has no text.
TEST(PrintTextTest, HeaderLinesThenTheTextIfAny)
{
    CMessageInfo message;
    message.SetAuthor("Ann <ann@example.org>");
    message.SetDate("2003/07/01 10:00:00");
    message.SetSubject("Minutes");
    EXPECT_EQ(PrintText(message),
              "From: Ann <ann@example.org>\r\nSent: 2003/07/01 10:00\r\nSubject: Minutes\r\n\r\n");
    message.SetText("Line one\r\nLine two\r\n");
    EXPECT_EQ(PrintText(message), "From: Ann <ann@example.org>\r\nSent: 2003/07/01 10:00\r\nSubject: "
                                  "Minutes\r\n\r\nLine one\r\nLine two\r\n");
}

} // namespace
