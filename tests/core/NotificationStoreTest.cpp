// The notification set in the settings store, on the store in memory: the
// whole set through a save and a load, the layout's edge cases, and the
// rules' Count as a numbered set overwritten in place.
#include "notify/NotificationSet.h"
#include "settings/MemoryStore.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Saves notification sets to a memory store, loads them back, and checks both what survives and
// what the store holds in between. The tests build a set with AddRule, write it with Save, in
// places alter the stored values by hand through Key(), and read the result with Load. The layout
// they rely on is Count and UseDefault in the key itself, a subkey for each rule named by its
// index from "0", and a Default subkey with EnvelopeFont below it. Save, Load and Key() share the
// fixture's store and path, so the order of the calls decides what a load sees.
constexpr const char kPath[] = "Profile\\Notifications";

// Appends a rule that has its constructor's values and the given name, and returns it so that a
// test can go on changing it inside the list. The name is copied without a length check, so it may
// have at most kRuleDisplayNameSize - 1 characters. The rule is handed to the list and not deleted
// here.
CNotification* AddRule(CNotificationSet& set, const char* name)
{
    auto* rule = new CNotification;
    std::strcpy(rule->condition.DisplayName, name);
    set.rules.AddTail(static_cast<CListItem*>(rule));
    return rule;
}

// Joins the display names in list order with commas, so one comparison checks number, order and
// names together; an empty set gives an empty string.
std::string Names(const CNotificationSet& set)
{
    std::string names;
    for (std::uint32_t i = 0; i < set.rules.GetCount(); ++i)
        names += std::string(i == 0 ? "" : ",") + set.RuleAt(i)->condition.DisplayName;
    return names;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty store and an
// empty log.
class NotificationStoreTest : public testing::Test
{
  protected:
    // The true makes the key when it is missing, so a test can write values by hand before
    // anything was saved.
    std::unique_ptr<CSettingsKey> Key() { return store.Root()->OpenSubkey(kPath, true); }

    void Load(CNotificationSet& set) { LoadNotifications(set, *store.Root(), kPath, log); }
    void Save(const CNotificationSet& set) { SaveNotifications(set, *store.Root(), kPath, log); }

    CMemoryStore store;
    // Takes the lines of saves and loads alike, so a test that expects it to be empty expects both
    // to have been silent.
    CRecordingLog log;
};

TEST_F(NotificationStoreTest, EmptyKeyGivesTheDefaults)
{
    CNotificationSet set(true);
    // Set to something other than the expected default, so that the check below shows the load
    // wrote the field rather than left it alone.
    set.UseDefault = UseDefaultNever;
    Load(set);
    EXPECT_EQ(set.UseDefault, UseDefaultAlways);
    EXPECT_EQ(set.rules.GetCount(), 0u);
    ASSERT_NE(set.defaultNotification, nullptr);
    EXPECT_EQ(set.defaultNotification->Envelope, 1u);
    EXPECT_EQ(set.defaultNotification->EnvelopeOnTop, 1u);
    EXPECT_EQ(set.defaultNotification->Beep, 1u);
    EXPECT_STREQ(set.defaultNotification->MediaFilePath, "") << "a missing text is empty, not null";
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(NotificationStoreTest, WholeSetRoundTrip)
{
    CNotificationSet saved(true);
    saved.UseDefault = UseDefaultWhenNoRuleMatches;
    // Texts of size - 1 characters are the longest that fit their arrays with the terminating
    // null, so a limit that is one too small would show here.
    CNotification* first = AddRule(saved, std::string(kRuleDisplayNameSize - 1, 'n').c_str());
    first->condition.Enabled = 0;
    first->condition.AccountCondition = 1;
    std::strcpy(first->condition.AccountText, std::string(kRuleAccountTextSize - 1, 'a').c_str());
    first->condition.AuthorCondition = OperatorEquals;
    std::strcpy(first->condition.AuthorText, std::string(kRuleConditionTextSize - 1, 'b').c_str());
    first->condition.SubjectCondition = OperatorStartsWith;
    std::strcpy(first->condition.SubjectText, "sub");
    first->condition.TextCondition = OperatorDoesNotContain;
    std::strcpy(first->condition.TextText, "txt");
    first->action.ActionType = ActionReply;
    // 1024 characters is the longest action text that has to load; TooLongTextsKeepTheirDefaults
    // tries 1025.
    ReplaceText(first->action.ActionText, std::string(1024, 'f').c_str());
    ReplaceText(first->action.ActionTo, "a@x; b@y");
    first->action.Hide = 1;
    first->action.IncludeOrigText = 0;
    first->NoNotify = 1;
    first->Beep = 0;
    first->Message = 1;
    first->MediaFile = 1;
    first->OneForEach = 0;
    first->Repeat = 1;
    first->RepeatMinutes = 15;
    ReplaceText(first->MessageBoxText, std::string(kRuleNotifyTextSize - 1, 'm').c_str());
    ReplaceText(first->MediaFilePath, "c:\\a.wav");
    ReplaceText(first->MediaFileParams, "\"%S\"");
    ReplaceText(first->MediaFileDir, "c:\\");
    AddRule(saved, "second");
    CDefaultNotification envelope;
    envelope.Envelope = 0;
    envelope.EnvelopeOnTop = 0;
    // This height and EnvelopeX below are negative to show that the sign survives being stored.
    envelope.envelopeFont.height = -11;
    envelope.envelopeFont.weight = 700;
    envelope.envelopeFont.italic = 1;
    envelope.envelopeFont.underline = 1;
    envelope.envelopeFont.pitchAndFamily = 34;
    std::strcpy(envelope.envelopeFont.faceName, std::string(kFontFaceSize - 1, 'F').c_str());
    envelope.ShowUnread = 1;
    envelope.HideIcon = 1;
    envelope.ShowEnvelopePane = 1;
    for (int i = 0; i < kEnvelopeColumns; ++i)
    {
        envelope.EnvelopeColumn[i] = i;
        envelope.EnvelopeColumnVisible[i] = 0;
        envelope.EnvelopeWidth[i] = 50 * i;
    }
    envelope.EnvelopeX = -5;
    envelope.EnvelopeY = 6;
    envelope.EnvelopeW = 700;
    envelope.EnvelopeH = 500;
    envelope.RepeatMinutes = 3;
    saved.SetDefaultNotification(envelope);
    Save(saved);

    CNotificationSet loaded(true);
    Load(loaded);
    EXPECT_EQ(loaded.UseDefault, UseDefaultWhenNoRuleMatches);
    // An assertion that stops the test, because RuleAt(0) and RuleAt(1) are dereferenced below.
    ASSERT_EQ(loaded.rules.GetCount(), 2u);
    const CNotification& rule = *loaded.RuleAt(0);
    EXPECT_STREQ(rule.condition.DisplayName, first->condition.DisplayName);
    EXPECT_EQ(rule.condition.Enabled, 0u);
    EXPECT_EQ(rule.condition.AccountCondition, 1u);
    EXPECT_STREQ(rule.condition.AccountText, first->condition.AccountText);
    EXPECT_EQ(rule.condition.AuthorCondition, OperatorEquals);
    EXPECT_STREQ(rule.condition.AuthorText, first->condition.AuthorText);
    EXPECT_EQ(rule.condition.SubjectCondition, OperatorStartsWith);
    EXPECT_STREQ(rule.condition.SubjectText, "sub");
    EXPECT_EQ(rule.condition.TextCondition, OperatorDoesNotContain);
    EXPECT_STREQ(rule.condition.TextText, "txt");
    EXPECT_EQ(rule.action.ActionType, ActionReply);
    EXPECT_EQ(std::string(rule.action.ActionText), std::string(1024, 'f'));
    EXPECT_STREQ(rule.action.ActionTo, "a@x; b@y");
    EXPECT_EQ(rule.action.Hide, 1u);
    EXPECT_EQ(rule.action.IncludeOrigText, 0u);
    EXPECT_EQ(rule.NoNotify, 1u);
    EXPECT_EQ(rule.Beep, 0u);
    EXPECT_EQ(rule.Message, 1u);
    EXPECT_EQ(rule.MediaFile, 1u);
    EXPECT_EQ(rule.OneForEach, 0u);
    EXPECT_EQ(rule.Repeat, 1u);
    EXPECT_EQ(rule.RepeatMinutes, 15u);
    EXPECT_STREQ(rule.MessageBoxText, first->MessageBoxText);
    EXPECT_STREQ(rule.MediaFilePath, "c:\\a.wav");
    EXPECT_STREQ(rule.MediaFileParams, "\"%S\"");
    EXPECT_STREQ(rule.MediaFileDir, "c:\\");
    EXPECT_STREQ(loaded.RuleAt(1)->condition.DisplayName, "second");
    ASSERT_NE(loaded.defaultNotification, nullptr);
    const CDefaultNotification& got = *loaded.defaultNotification;
    EXPECT_EQ(got.Envelope, 0u);
    EXPECT_EQ(got.EnvelopeOnTop, 0u);
    EXPECT_EQ(got.envelopeFont.height, -11);
    EXPECT_EQ(got.envelopeFont.weight, 700);
    EXPECT_EQ(got.envelopeFont.italic, 1);
    EXPECT_EQ(got.envelopeFont.underline, 1);
    EXPECT_EQ(got.envelopeFont.pitchAndFamily, 34);
    EXPECT_STREQ(got.envelopeFont.faceName, envelope.envelopeFont.faceName);
    EXPECT_EQ(got.ShowUnread, 1u);
    EXPECT_EQ(got.HideIcon, 1u);
    EXPECT_EQ(got.ShowEnvelopePane, 1u);
    for (int i = 0; i < kEnvelopeColumns; ++i)
    {
        EXPECT_EQ(got.EnvelopeColumn[i], i);
        EXPECT_EQ(got.EnvelopeColumnVisible[i], 0);
        EXPECT_EQ(got.EnvelopeWidth[i], 50 * i);
    }
    EXPECT_EQ(got.EnvelopeX, -5);
    EXPECT_EQ(got.EnvelopeY, 6);
    EXPECT_EQ(got.EnvelopeW, 700);
    EXPECT_EQ(got.EnvelopeH, 500);
    EXPECT_EQ(got.RepeatMinutes, 3u);
    EXPECT_TRUE(log.lines.empty());
}

// Looks at the stored keys directly, since a round trip alone would also pass if save and load
// agreed on some other layout.
TEST_F(NotificationStoreTest, StoredLayout)
{
    CNotificationSet set(true);
    set.UseDefault = UseDefaultNever;
    AddRule(set, "zero");
    AddRule(set, "one");
    set.SetDefaultNotification(CDefaultNotification());
    Save(set);
    const auto key = Key();
    std::uint32_t count = 0, useDefault = 0;
    EXPECT_TRUE(ReadDword(*key, "Count", count));
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(ReadDword(*key, "UseDefault", useDefault));
    EXPECT_EQ(useDefault, UseDefaultNever);
    char name[kRuleDisplayNameSize] = {};
    ASSERT_NE(key->OpenSubkey("1", false), nullptr);
    EXPECT_TRUE(ReadText(*key->OpenSubkey("1", false), "DisplayName", name));
    EXPECT_STREQ(name, "one");
    EXPECT_NE(key->OpenSubkey("Default\\EnvelopeFont", false), nullptr);
    // Starts as "x" so that an empty result can only come from the read; the true return shows
    // that the value is there and not missing.
    char text[4] = "x";
    EXPECT_TRUE(ReadText(*key->OpenSubkey("0", false), "ActionTo", text));
    EXPECT_STREQ(text, "") << "a null text is stored empty";
}

TEST_F(NotificationStoreTest, MissingRuleSubkeyIsSkippedAndLaterOnesMoveUp)
{
    CNotificationSet set(true);
    AddRule(set, "zero");
    AddRule(set, "one");
    AddRule(set, "two");
    Save(set);
    // Count stays 3 while only "0" and "2" are left, so the load has to step over the gap and
    // still reach "two".
    Key()->DeleteSubtree("1");
    CNotificationSet loaded(true);
    Load(loaded);
    EXPECT_EQ(Names(loaded), "zero,two");
    // The second save numbers the two rules "0" and "1" with a Count of 2. The old subkey "2" also
    // holds "two", and must not bring that rule back a second time.
    Save(loaded);
    CNotificationSet again(true);
    Load(again);
    EXPECT_EQ(Names(again), "zero,two");
}

TEST_F(NotificationStoreTest, LeftOverSubkeysBeyondCountStayUnread)
{
    CNotificationSet set(true);
    AddRule(set, "zero");
    AddRule(set, "one");
    Save(set);
    set.RemoveRules();
    AddRule(set, "only");
    // Writes subkey "0" and a Count of 1. Subkey "1" from the first save stays behind, and only
    // Count keeps the load from taking it as a rule.
    Save(set);
    EXPECT_NE(Key()->OpenSubkey("1", false), nullptr) << "overwritten in place";
    CNotificationSet loaded(true);
    Load(loaded);
    EXPECT_EQ(Names(loaded), "only");
}

TEST_F(NotificationStoreTest, HugeCountVisitsOnlyWhatExists)
{
    CNotificationSet set(true);
    AddRule(set, "zero");
    Save(set);
    // Count claims 2147483647 rules while only the subkeys "0" and "5" exist, so the load must
    // give two rules and not one for each number.
    WriteDword(*Key(), "Count", 0x7FFFFFFF);
    Key()->OpenSubkey("5", true);
    CNotificationSet loaded(true);
    Load(loaded);
    EXPECT_EQ(loaded.rules.GetCount(), 2u);
    // Subkey "5" has no values, so its rule gets the defaults, this name included, and moves up to
    // index 1.
    EXPECT_STREQ(loaded.RuleAt(1)->condition.DisplayName, "Custom Notification");
}

// With a Count that is no number, the load can't tell how many rules there are. It gives none and
// logs one error, and a later save must leave Count and the rule subkeys alone, or the new list
// would overwrite rules that were never read. The default notification and UseDefault are still
// loaded and saved.
TEST_F(NotificationStoreTest, UnreadableCountIsReportedAndKept)
{
    CNotificationSet set(true);
    AddRule(set, "zero");
    Save(set);
    WriteString(*Key(), "Count", "many");
    CNotificationSet loaded(true);
    Load(loaded);
    EXPECT_EQ(loaded.rules.GetCount(), 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(log.lines[0].rfind("error: ", 0), 0u);
    ASSERT_NE(loaded.defaultNotification, nullptr);
    loaded.UseDefault = UseDefaultNever;
    AddRule(loaded, "new");
    Save(loaded);
    char count[8] = {};
    EXPECT_TRUE(ReadText(*Key(), "Count", count));
    EXPECT_STREQ(count, "many");
    char name[kRuleDisplayNameSize] = {};
    EXPECT_TRUE(ReadText(*Key()->OpenSubkey("0", false), "DisplayName", name));
    // The set saved last had "new" at index 0; finding "zero" shows that the stored rule was not
    // overwritten.
    EXPECT_STREQ(name, "zero");
    std::uint32_t useDefault = 0;
    EXPECT_TRUE(ReadDword(*Key(), "UseDefault", useDefault));
    EXPECT_EQ(useDefault, UseDefaultNever);
}

TEST_F(NotificationStoreTest, TooLongTextsKeepTheirDefaults)
{
    const auto rule = Key()->OpenSubkey("0", true);
    WriteDword(*Key(), "Count", 1);
    // Each of the three texts is one character over its limit. They must be dropped whole for the
    // default, not cut to fit.
    WriteString(*rule, "DisplayName", std::string(kRuleDisplayNameSize, 'n').c_str());
    WriteString(*rule, "ActionText", std::string(1025, 'f').c_str());
    WriteString(*rule, "MediaFilePath", std::string(kRuleNotifyTextSize, 'p').c_str());
    CNotificationSet loaded(true);
    Load(loaded);
    ASSERT_EQ(loaded.rules.GetCount(), 1u);
    EXPECT_STREQ(loaded.RuleAt(0)->condition.DisplayName, "Custom Notification");
    EXPECT_STREQ(loaded.RuleAt(0)->action.ActionText, "");
    EXPECT_STREQ(loaded.RuleAt(0)->MediaFilePath, "");
}

TEST_F(NotificationStoreTest, MissingFontSubkeyKeepsTheFont)
{
    // Makes Default without its EnvelopeFont subkey, so the font keeps the height 0 and empty face
    // name it was constructed with.
    Key()->OpenSubkey("Default", true);
    CNotificationSet loaded(true);
    Load(loaded);
    ASSERT_NE(loaded.defaultNotification, nullptr);
    EXPECT_EQ(loaded.defaultNotification->envelopeFont.height, 0);
    EXPECT_EQ(loaded.defaultNotification->envelopeFont.faceName[0], '\0');
}

} // namespace
