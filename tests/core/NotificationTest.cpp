// The notification rules without storage: the operators and their empty-text
// rules, the four tests of a rule, the copies, the default notification of
// the set, and which rules need the messages' texts.
#include "notify/NotificationSet.h"
#include "protocols/MessageInfo.h"

#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Checks the decisions and copies of notification rules in memory, with no store involved. Tables
// of cases drive PassesOperator, CNotification::Matches and RulesNeedText: each row holds a name,
// the inputs and the expected answer, and the parameterized test above the table runs once for
// each row. The copy tests work by pairs: FillRule and FillDefault give an object recognizable
// values, CopyFrom or SetDefaultNotification moves them, and ExpectSameRule and ExpectSameEnvelope
// compare the result. A field added to a rule or to the default notification therefore belongs in
// both the filling and the comparing function, or the copy tests will not notice when it is lost.
struct COperatorCase
{
    const char* name;
    std::uint32_t op;
    const char* field;
    const char* text;
    bool passes;
};

class OperatorTest : public testing::TestWithParam<COperatorCase>
{
};

TEST_P(OperatorTest, DecidesTheField)
{
    const COperatorCase& c = GetParam();
    // The message's field comes before the rule's text, and the order matters: for
    // OperatorStartsWith, "Ann Smith" with "ann" passes, but "an" with "ann" does not.
    EXPECT_EQ(PassesOperator(c.op, c.field, c.text), c.passes);
}

// The rows fix the edges of each operator. An empty text equals only an empty field and starts any
// field, but is contained only in a field that is not empty; DoesNotContain gives the opposite of
// Contains, so an empty text passes there just for an empty field. Case is ignored for A to Z
// alone: the bytes C4 and E4 differ by 0x20 like "A" and "a", yet stay different. A number that is
// no operator, such as 5, fails whatever the field holds.
const COperatorCase kOperatorCases[] = {
    {"OffPassesAnything", OperatorOff, "", "x", true},
    {"EqualsIgnoresCase", OperatorEquals, "ANN", "ann", true},
    {"EqualsWantsTheWholeField", OperatorEquals, "Ann Smith", "ann", false},
    {"EqualsWantsTheWholeText", OperatorEquals, "ann", "ann smith", false},
    {"EqualsEmptyToEmpty", OperatorEquals, "", "", true},
    {"EqualsEmptyTextOnAField", OperatorEquals, "a", "", false},
    {"EqualsFoldsOnlyAtoZ", OperatorEquals, "\xC4", "\xE4", false},
    {"StartsWithIgnoresCase", OperatorStartsWith, "Ann Smith", "ann", true},
    {"StartsWithLaterIsNot", OperatorStartsWith, "Dr Ann", "ann", false},
    {"StartsWithLongerTextFails", OperatorStartsWith, "an", "ann", false},
    {"StartsWithEmptyTextOnEmptyField", OperatorStartsWith, "", "", true},
    {"StartsWithEmptyTextOnAField", OperatorStartsWith, "x", "", true},
    {"ContainsAnywhere", OperatorContains, "Dr ANN Smith", "ann", true},
    {"ContainsAtTheEnd", OperatorContains, "Smith, Ann", "ANN", true},
    {"ContainsNotPastTheEnd", OperatorContains, "Smith, An", "ann", false},
    {"ContainsEmptyTextOnAField", OperatorContains, "a", "", true},
    {"ContainsEmptyTextOnEmptyField", OperatorContains, "", "", false},
    {"ContainsOnEmptyField", OperatorContains, "", "a", false},
    {"DoesNotContainAbsent", OperatorDoesNotContain, "Bob", "ann", true},
    {"DoesNotContainPresent", OperatorDoesNotContain, "Joanna", "ANN", false},
    {"DoesNotContainEmptyField", OperatorDoesNotContain, "", "", true},
    {"DoesNotContainEmptyTextOnAField", OperatorDoesNotContain, "a", "", false},
    {"OutOfRangeFailsAField", 5, "Ann", "Ann", false},
    {"OutOfRangeFailsEmpty", 0xFFFFFFFFu, "", "", false},
};

INSTANTIATE_TEST_SUITE_P(Operators, OperatorTest, testing::ValuesIn(kOperatorCases), CaseName());

// Sets the four parts of a message that a rule tests. A null text means that SetText is not
// called, which gives the cases a message whose text was never set.
void SetMessage(CMessageInfo& message, const char* account, const char* author, const char* subject,
                const char* text)
{
    message.SetAccount(account);
    message.SetAuthor(author);
    message.SetSubject(subject);
    if (text != nullptr)
        message.SetText(text);
}

// The four conditions go into the rule unchanged, and messageText goes to SetMessage, where null
// leaves the message without a text. The texts that the rule compares with are the same for every
// row and stand in the test.
struct CRuleCase
{
    const char* name;
    std::uint32_t accountCondition, authorCondition, subjectCondition, textCondition;
    const char* messageText;
    bool matches;
};

class RuleMatchTest : public testing::TestWithParam<CRuleCase>
{
};

// The rule: account "Work", author containing "ann", subject starting with
// "re", text containing "urgent"; the message is from Work, by Ann Smith,
// "RE: plans", with the text of the case.
TEST_P(RuleMatchTest, AllFourTestsDecide)
{
    const CRuleCase& c = GetParam();
    CNotification rule;
    rule.condition.AccountCondition = c.accountCondition;
    // The rule says "work" and the message "WORK", so a row with the account test on also shows
    // that accounts are compared without regard to case.
    std::strcpy(rule.condition.AccountText, "work");
    rule.condition.AuthorCondition = c.authorCondition;
    std::strcpy(rule.condition.AuthorText, "ann");
    rule.condition.SubjectCondition = c.subjectCondition;
    std::strcpy(rule.condition.SubjectText, "re");
    rule.condition.TextCondition = c.textCondition;
    std::strcpy(rule.condition.TextText, "urgent");
    CMessageInfo message;
    SetMessage(message, "WORK", "Ann Smith", "RE: plans", c.messageText);
    EXPECT_EQ(rule.Matches(message), c.matches);
}

// A rule matches only if all of its tests pass, so one failing test is enough for false. In
// AuthorFails the account and subject pass, but "Ann Smith" does not equal "ann"; in SubjectFails
// "RE: plans" does contain "re". A message without a text is tested as if the text were empty:
// Contains "urgent" fails and DoesNotContain "urgent" passes.
const CRuleCase kRuleCases[] = {
    {"EveryTestPasses", 1, OperatorContains, OperatorStartsWith, OperatorContains, "is URGENT", true},
    {"TestsOffMatchAll", 0, OperatorOff, OperatorOff, OperatorOff, nullptr, true},
    {"AuthorFails", 1, OperatorEquals, OperatorStartsWith, OperatorOff, nullptr, false},
    {"SubjectFails", 0, OperatorOff, OperatorDoesNotContain, OperatorOff, nullptr, false},
    {"NoTextIsEmptyForContains", 0, OperatorOff, OperatorOff, OperatorContains, nullptr, false},
    {"NoTextIsEmptyForDoesNotContain", 0, OperatorOff, OperatorOff, OperatorDoesNotContain, nullptr, true},
    {"TextFails", 0, OperatorOff, OperatorOff, OperatorContains, "calm", false},
    {"AccountTestOnOtherValuesIsOn", 2, OperatorOff, OperatorOff, OperatorOff, nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Rules, RuleMatchTest, testing::ValuesIn(kRuleCases), CaseName());

// The rows of RuleMatchTest all use a message from the rule's own account, so the mismatch is
// covered here.
TEST(RuleMatch, OtherAccountFails)
{
    CNotification rule;
    rule.condition.AccountCondition = 1;
    std::strcpy(rule.condition.AccountText, "Work");
    CMessageInfo message;
    SetMessage(message, "Home", "a", "b", nullptr);
    EXPECT_FALSE(rule.Matches(message));
}

// Contains with an empty text splits messages by whether they have an author.
TEST(RuleMatch, EmptyContainsTextSplitsByAuthor)
{
    CNotification rule;
    // AuthorText is left as constructed, which is the empty text. By the rule for Contains, "Bob"
    // then passes and the empty author fails.
    rule.condition.AuthorCondition = OperatorContains;
    CMessageInfo withAuthor;
    SetMessage(withAuthor, "Work", "Bob", "", nullptr);
    CMessageInfo withoutAuthor;
    SetMessage(withoutAuthor, "Work", "", "", nullptr);
    EXPECT_TRUE(rule.Matches(withAuthor));
    EXPECT_FALSE(rule.Matches(withoutAuthor));
}

// Gives the rule's parts set values, with the mark put before each text, so "s-" gives "s-account"
// and "s-to". The numbers do not depend on the mark: two rules filled with different marks differ
// in their texts alone. The mark has to be short, as the fixed arrays are filled without a length
// check.
void FillRule(CNotification& rule, const char* mark)
{
    const std::string text(mark);
    rule.condition.Enabled = 0;
    rule.condition.AccountCondition = 1;
    std::strcpy(rule.condition.AccountText, (text + "account").c_str());
    rule.condition.AuthorCondition = 2;
    std::strcpy(rule.condition.AuthorText, (text + "author").c_str());
    rule.condition.SubjectCondition = 3;
    std::strcpy(rule.condition.SubjectText, (text + "subject").c_str());
    rule.condition.TextCondition = 4;
    std::strcpy(rule.condition.TextText, (text + "text").c_str());
    std::strcpy(rule.condition.DisplayName, (text + "name").c_str());
    rule.action.ActionType = ActionForward;
    ReplaceText(rule.action.ActionText, (text + "action text").c_str());
    ReplaceText(rule.action.ActionTo, (text + "to").c_str());
    rule.action.Hide = 1;
    rule.action.IncludeOrigText = 0;
    rule.NoNotify = 1;
    rule.Beep = 0;
    rule.Message = 1;
    rule.MediaFile = 1;
    rule.OneForEach = 0;
    rule.Repeat = 1;
    rule.RepeatMinutes = 7;
    ReplaceText(rule.MessageBoxText, (text + "box").c_str());
    ReplaceText(rule.MediaFilePath, (text + "path").c_str());
    ReplaceText(rule.MediaFileParams, (text + "params").c_str());
    ReplaceText(rule.MediaFileDir, (text + "dir").c_str());
    // ExpectSameRule leaves this counter out, because CopyFrom does not carry it over; tests that
    // care compare it themselves.
    rule.repeatCount = 3;
}

// Makes a null text comparable: a string can't be built from a null pointer, and "(null)" keeps
// null distinct from an empty text, which the copy tests must tell apart.
std::string TextOf(const char* text)
{
    return text == nullptr ? "(null)" : text;
}

// Compares everything that CopyFrom has to carry over, which is all that FillRule sets except
// repeatCount. Texts held by pointer go through TextOf, since they may be null. The checks don't
// stop at the first difference, so one run shows every field that went wrong.
void ExpectSameRule(const CNotification& got, const CNotification& want)
{
    EXPECT_EQ(got.condition.Enabled, want.condition.Enabled);
    EXPECT_EQ(got.condition.AccountCondition, want.condition.AccountCondition);
    EXPECT_STREQ(got.condition.AccountText, want.condition.AccountText);
    EXPECT_EQ(got.condition.AuthorCondition, want.condition.AuthorCondition);
    EXPECT_STREQ(got.condition.AuthorText, want.condition.AuthorText);
    EXPECT_EQ(got.condition.SubjectCondition, want.condition.SubjectCondition);
    EXPECT_STREQ(got.condition.SubjectText, want.condition.SubjectText);
    EXPECT_EQ(got.condition.TextCondition, want.condition.TextCondition);
    EXPECT_STREQ(got.condition.TextText, want.condition.TextText);
    EXPECT_STREQ(got.condition.DisplayName, want.condition.DisplayName);
    EXPECT_EQ(got.action.ActionType, want.action.ActionType);
    EXPECT_EQ(TextOf(got.action.ActionText), TextOf(want.action.ActionText));
    EXPECT_EQ(TextOf(got.action.ActionTo), TextOf(want.action.ActionTo));
    EXPECT_EQ(got.action.Hide, want.action.Hide);
    EXPECT_EQ(got.action.IncludeOrigText, want.action.IncludeOrigText);
    EXPECT_EQ(got.NoNotify, want.NoNotify);
    EXPECT_EQ(got.Beep, want.Beep);
    EXPECT_EQ(got.Message, want.Message);
    EXPECT_EQ(got.MediaFile, want.MediaFile);
    EXPECT_EQ(got.OneForEach, want.OneForEach);
    EXPECT_EQ(got.Repeat, want.Repeat);
    EXPECT_EQ(got.RepeatMinutes, want.RepeatMinutes);
    EXPECT_EQ(TextOf(got.MessageBoxText), TextOf(want.MessageBoxText));
    EXPECT_EQ(TextOf(got.MediaFilePath), TextOf(want.MediaFilePath));
    EXPECT_EQ(TextOf(got.MediaFileParams), TextOf(want.MediaFileParams));
    EXPECT_EQ(TextOf(got.MediaFileDir), TextOf(want.MediaFileDir));
}

TEST(RuleCopy, CopiesEveryPartButTheRepeatCounter)
{
    CNotification source;
    FillRule(source, "s-");
    CNotification copy;
    FillRule(copy, "old-");
    // Differs from the 3 that FillRule gave the source, so the check for 9 shows the counter was
    // neither copied nor reset.
    copy.repeatCount = 9;
    copy.CopyFrom(source);
    ExpectSameRule(copy, source);
    EXPECT_EQ(copy.repeatCount, 9u);
    // Equal contents at different addresses: had only the pointers been copied, both rules would
    // share one buffer, and changing or releasing the text of one would hit the other.
    EXPECT_NE(copy.MessageBoxText, source.MessageBoxText) << "the texts are copies";
    EXPECT_NE(copy.action.ActionText, source.action.ActionText);
}

// Copying a freshly constructed rule over a filled one must clear the old texts to null; neither
// "old-to" nor an empty string may be left. Here the numbers have to change as well, since the
// source has its constructed values and not those of FillRule.
TEST(RuleCopy, NullTextsStayNull)
{
    const CNotification source;
    CNotification copy;
    FillRule(copy, "old-");
    copy.CopyFrom(source);
    ExpectSameRule(copy, source);
    EXPECT_EQ(copy.action.ActionTo, nullptr);
    EXPECT_EQ(copy.MediaFileDir, nullptr);
}

TEST(RuleCopy, FromItselfKeepsItsTexts)
{
    CNotification rule;
    FillRule(rule, "x-");
    // With source and target the same object, a copy that released the old text before reading the
    // new one would lose it.
    rule.CopyFrom(rule);
    EXPECT_STREQ(rule.MediaFilePath, "x-path");
    EXPECT_STREQ(rule.action.ActionTo, "x-to");
}

// Fills the rule part through FillRule, then the fields that only the default notification has. It
// gives the same values on every call, so a second filled object can serve as the expected result.
// The columns get values that differ by index: order 4, 3, 2, visibility 0, 1, 0 and width 100,
// 101, 102 for the first three, so that swapped or shifted entries show.
void FillDefault(CDefaultNotification& notification)
{
    FillRule(notification, "d-");
    notification.Envelope = 0;
    notification.EnvelopeOnTop = 0;
    notification.envelopeFont.height = -13;
    std::strcpy(notification.envelopeFont.faceName, "Arial");
    notification.ShowUnread = 1;
    notification.HideIcon = 1;
    notification.ShowEnvelopePane = 1;
    for (int i = 0; i < kEnvelopeColumns; ++i)
    {
        notification.EnvelopeColumn[i] = 4 - i;
        notification.EnvelopeColumnVisible[i] = i % 2;
        notification.EnvelopeWidth[i] = 100 + i;
    }
    notification.EnvelopeX = 10;
    notification.EnvelopeY = 20;
    notification.EnvelopeW = 300;
    notification.EnvelopeH = 200;
}

// Covers only what CDefaultNotification adds to a rule; use it with ExpectSameRule to compare a
// whole default notification. The index is printed with the column checks, as the message would
// otherwise not say which column differs.
void ExpectSameEnvelope(const CDefaultNotification& got, const CDefaultNotification& want)
{
    EXPECT_EQ(got.Envelope, want.Envelope);
    EXPECT_EQ(got.EnvelopeOnTop, want.EnvelopeOnTop);
    EXPECT_EQ(got.envelopeFont.height, want.envelopeFont.height);
    EXPECT_EQ(got.envelopeFont.weight, want.envelopeFont.weight);
    EXPECT_EQ(got.envelopeFont.italic, want.envelopeFont.italic);
    EXPECT_EQ(got.envelopeFont.underline, want.envelopeFont.underline);
    EXPECT_EQ(got.envelopeFont.pitchAndFamily, want.envelopeFont.pitchAndFamily);
    EXPECT_STREQ(got.envelopeFont.faceName, want.envelopeFont.faceName);
    EXPECT_EQ(got.ShowUnread, want.ShowUnread);
    EXPECT_EQ(got.HideIcon, want.HideIcon);
    EXPECT_EQ(got.ShowEnvelopePane, want.ShowEnvelopePane);
    for (int i = 0; i < kEnvelopeColumns; ++i)
    {
        EXPECT_EQ(got.EnvelopeColumn[i], want.EnvelopeColumn[i]) << i;
        EXPECT_EQ(got.EnvelopeColumnVisible[i], want.EnvelopeColumnVisible[i]) << i;
        EXPECT_EQ(got.EnvelopeWidth[i], want.EnvelopeWidth[i]) << i;
    }
    EXPECT_EQ(got.EnvelopeX, want.EnvelopeX);
    EXPECT_EQ(got.EnvelopeY, want.EnvelopeY);
    EXPECT_EQ(got.EnvelopeW, want.EnvelopeW);
    EXPECT_EQ(got.EnvelopeH, want.EnvelopeH);
}

TEST(DefaultNotification, SetReplacesItByACopy)
{
    CNotificationSet set(true);
    // Gives the set a default first, so that the call with the filled one has to replace an
    // existing object and not just fill an empty place.
    set.SetDefaultNotification(CDefaultNotification());
    const CDefaultNotification* first = set.defaultNotification;
    ASSERT_NE(first, nullptr);
    CDefaultNotification wanted;
    FillDefault(wanted);
    set.SetDefaultNotification(wanted);
    ASSERT_NE(set.defaultNotification, nullptr);
    // The set must hold an object of its own, since wanted is a local variable that the test
    // keeps.
    EXPECT_NE(set.defaultNotification, &wanted);
    ExpectSameRule(*set.defaultNotification, wanted);
    ExpectSameEnvelope(*set.defaultNotification, wanted);
}

// A plain rule has no envelope fields, so copying from one may change only the rule part: the
// texts go from "d-" to "r-" and the envelope stays as it was.
TEST(DefaultNotification, CopyFromARuleKeepsTheEnvelope)
{
    CDefaultNotification notification;
    FillDefault(notification);
    CNotification rule;
    FillRule(rule, "r-");
    notification.CopyFrom(rule);
    ExpectSameRule(notification, rule);
    // The expected envelope is built anew by FillDefault, because the notification under test was
    // itself changed by the copy.
    CDefaultNotification wanted;
    FillDefault(wanted);
    ExpectSameEnvelope(notification, wanted);
}

// The set member is a plain function pointer, so the lambdas in the table must not capture
// anything; each makes the one change its row is about to a newly constructed rule.
struct CNeedsTextCase
{
    const char* name;
    void (*set)(CNotification& rule);
    bool needs;
};

class RulesNeedTextTest : public testing::TestWithParam<CNeedsTextCase>
{
};

TEST_P(RulesNeedTextTest, LooksAtTheEnabledRules)
{
    CNotificationSet set(true);
    auto* rule = new CNotification;
    // Applied before the rule joins the set, so RulesNeedText sees a single rule that differs from
    // a new one only by the row's change.
    GetParam().set(*rule);
    set.rules.AddTail(static_cast<CListItem*>(rule));
    EXPECT_EQ(RulesNeedText(set), GetParam().needs);
}

// A rule needs the text if it tests it, puts it into a message box or media parameters with %t or
// %T, prints it, or quotes it in a forward or reply. Any text condition that is not off counts,
// even the value 9. In "100%%T" the doubled percent stands for a percent sign, so the T is an
// ordinary letter. Quoting is on in a new rule, which is why ForwardQuoting needs the text until
// IncludeOrigText is set to 0. A disabled rule never counts.
const CNeedsTextCase kNeedsTextCases[] = {
    {"PlainRule", [](CNotification&) {}, false},
    {"TextCondition", [](CNotification& r) { r.condition.TextCondition = OperatorContains; }, true},
    {"TextConditionDisabled",
     [](CNotification& r)
     {
         r.condition.TextCondition = OperatorContains;
         r.condition.Enabled = 0;
     },
     false},
    {"OutOfRangeTextCondition", [](CNotification& r) { r.condition.TextCondition = 9; }, true},
    {"TextInMessageBox", [](CNotification& r) { ReplaceText(r.MessageBoxText, "Body: %t"); }, true},
    {"TextInMediaParams", [](CNotification& r) { ReplaceText(r.MediaFileParams, "/x %T"); }, true},
    {"EscapedPercentT", [](CNotification& r) { ReplaceText(r.MessageBoxText, "100%%T"); }, false},
    {"OtherParameters", [](CNotification& r) { ReplaceText(r.MessageBoxText, "%A %S"); }, false},
    {"Print", [](CNotification& r) { r.action.ActionType = ActionPrint; }, true},
    {"ForwardQuoting", [](CNotification& r) { r.action.ActionType = ActionForward; }, true},
    {"ReplyQuoting", [](CNotification& r) { r.action.ActionType = ActionReply; }, true},
    {"ForwardWithoutText",
     [](CNotification& r)
     {
         r.action.ActionType = ActionForward;
         r.action.IncludeOrigText = 0;
     },
     false},
    {"Delete", [](CNotification& r) { r.action.ActionType = ActionDelete; }, false},
};

INSTANTIATE_TEST_SUITE_P(Rules, RulesNeedTextTest, testing::ValuesIn(kNeedsTextCases), CaseName());

TEST(RulesNeedText, DefaultNotificationIsNotLookedAt)
{
    CNotificationSet set(true);
    CDefaultNotification notification;
    // The same parameter makes an enabled rule need the text, as the row TextInMediaParams shows;
    // in the default notification it does not count, and this set has no rules.
    ReplaceText(notification.MediaFileParams, "%T");
    set.SetDefaultNotification(notification);
    EXPECT_FALSE(RulesNeedText(set));
}

} // namespace
