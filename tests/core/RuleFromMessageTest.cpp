// Rules made from an envelope message: what each kind picks out and does,
// their names, and what they match.
#include "envelope/RuleFromMessage.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Gives each test a fresh set, message and log, so rules added by one test are not seen by
// another.
class RuleFromMessageTest : public testing::Test
{
  protected:
    RuleFromMessageTest()
    {
        message.SetAccount("Home");
        message.SetAuthor("Ann <ann@example.org>");
        message.SetSubject("Lunch on Friday");
    }

    // Returns the last rule of the list, so it relies on new rules being appended. The reference
    // points at the rule in the set and is good only while the rule stays there.
    CNotification& Added(int kind)
    {
        AddRuleFromMessage(set, kind, message, log);
        return *set.RuleAt(set.rules.GetCount() - 1);
    }

    CNotificationSet set{true};
    CMessageInfo message;
    CRecordingLog log;
};

struct KindCase
{
    const char* name;
    int kind;
    // 1 for the two ignoring kinds, 0 for the one that notifies.
    std::uint32_t noNotify;
    std::uint32_t authorCondition;
    std::uint32_t subjectCondition;
    const char* displayName;
};

// The name in the last case is 19 characters of "Notify when Author=", 21 of author, 10 of ",
// Subject=" and the first 9 of the subject: 59 together.
const KindCase kKindCases[] = {
    {"IgnoreAuthor", IgnoreAuthorRule, 1, OperatorEquals, OperatorOff,
     "Ignore Author: Ann <ann@example.org>"},
    {"IgnoreSubject", IgnoreSubjectRule, 1, OperatorOff, OperatorEquals, "Ignore Subject: Lunch on Friday"},
    // Cut to the 59 characters that the name holds.
    {"Notify", NotifyAuthorSubjectRule, 0, OperatorEquals, OperatorEquals,
     "Notify when Author=Ann <ann@example.org>, Subject=Lunch on "},
};

// Joins the fixture with a parameter, so each kind starts from an empty set.
class RuleKindTest : public RuleFromMessageTest, public testing::WithParamInterface<KindCase>
{
};

TEST_P(RuleKindTest, TestsTheMessagesFieldsAndTellsNothing)
{
    const KindCase& expected = GetParam();
    const CNotification& rule = Added(expected.kind);
    EXPECT_EQ(rule.NoNotify, expected.noNotify);
    EXPECT_EQ(rule.condition.AuthorCondition, expected.authorCondition);
    EXPECT_EQ(rule.condition.SubjectCondition, expected.subjectCondition);
    EXPECT_STREQ(rule.condition.DisplayName, expected.displayName);
    // A condition that is off must also leave its text empty, not just unused.
    EXPECT_STREQ(rule.condition.AuthorText, expected.authorCondition != OperatorOff ? message.author : "");
    EXPECT_STREQ(rule.condition.SubjectText, expected.subjectCondition != OperatorOff ? message.subject : "");
    EXPECT_EQ(rule.condition.Enabled, 1u);
    // The message has the account "Home", yet the rule must not be tied to it.
    EXPECT_EQ(rule.condition.AccountCondition, 0u);
    EXPECT_EQ(rule.condition.TextCondition, OperatorOff);
    EXPECT_EQ(rule.Beep, 0u);
    EXPECT_EQ(rule.Message, 0u);
    EXPECT_EQ(rule.MediaFile, 0u);
    EXPECT_EQ(rule.Repeat, 0u);
    EXPECT_EQ(rule.action.ActionType, ActionNone);
    // Adding a rule must write nothing to the log.
    EXPECT_TRUE(log.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RuleKindTest, testing::ValuesIn(kKindCases), CaseName());

TEST_F(RuleFromMessageTest, ALongAuthorGivesANameCutTo59Characters)
{
    // "Ignore Author: " has 15 characters, so with 49 more the name would be 64 long; 59 leaves
    // room for 44 of them. The condition's text must still hold all 49, or the rule would not
    // match its own message.
    const std::string author(49, 'a');
    message.SetAuthor(author.c_str());
    const CNotification& rule = Added(IgnoreAuthorRule);
    EXPECT_EQ(std::string(rule.condition.DisplayName), ("Ignore Author: " + author).substr(0, 59));
    EXPECT_STREQ(rule.condition.AuthorText, author.c_str());
}

TEST_F(RuleFromMessageTest, TwoMessagesOfOneAuthorGiveTwoIdenticalRulesAtTheEnd)
{
    // A rule that is there beforehand shows that new ones go behind it and leave it unchanged.
    set.rules.AddTail(new CNotification);
    CMessageInfo second;
    second.SetAuthor(message.author);
    // Differs from the first message's subject, which an author rule must not pick up.
    second.SetSubject("Another subject");
    AddRuleFromMessage(set, IgnoreAuthorRule, message, log);
    AddRuleFromMessage(set, IgnoreAuthorRule, second, log);
    // An assertion that stops the test, because the rules at 1 and 2 are dereferenced below.
    ASSERT_EQ(set.rules.GetCount(), 3u);
    EXPECT_STREQ(set.RuleAt(0)->condition.DisplayName, "Custom Notification");
    const CNotification& first = *set.RuleAt(1);
    const CNotification& other = *set.RuleAt(2);
    EXPECT_STREQ(first.condition.DisplayName, other.condition.DisplayName);
    EXPECT_STREQ(first.condition.AuthorText, other.condition.AuthorText);
    EXPECT_EQ(first.condition.SubjectCondition, other.condition.SubjectCondition);
}

TEST_F(RuleFromMessageTest, TheNotifyRuleMatchesAuthorAndSubjectExactlyWhateverTheirCase)
{
    const CNotification& rule = Added(NotifyAuthorSubjectRule);
    CMessageInfo same;
    // Another account than the message the rule was made from, which must not prevent a match.
    same.SetAccount("Work");
    same.SetAuthor("ANN <ANN@example.org>");
    same.SetSubject("lunch on friday");
    EXPECT_TRUE(rule.Matches(same));
    CMessageInfo longer;
    longer.SetAuthor(message.author);
    // One character longer than the rule's subject, so a test for "contains" would match where
    // equality must not.
    longer.SetSubject("Lunch on Friday?");
    EXPECT_FALSE(rule.Matches(longer));
}

} // namespace
