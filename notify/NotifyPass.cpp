/*
 * Runs one pass over the message list and keeps the state that repeated passes depend on.
 * NotifyNewMail sends each message through WalkMessage, which marks it announced, lets ApplyRules
 * pick a rule and adds the message to the icon counts; the totals then decide on the default
 * notification and on alerting or acknowledging. Effects seen outside go through Platform(), while
 * the results travel back in message.state. RepeatTick and SoundsInThisPass share repeatCount, so
 * a repeat pass has to follow the tick that found something due, before the next tick moves the
 * counters.
 */
#include "notify/NotifyPass.h"

#include "accounts/AccountList.h"
#include "base/TextHelpers.h"
#include "check/MessageList.h"
#include "notify/SpecialParams.h"
#include "tray/IconList.h"

#include <cstring>

namespace
{

CNotifyPlatform* g_platform = nullptr;

// Stands in while no platform is set.
class CSilentPlatform : public CNotifyPlatform
{
  public:
    void Beep() override {}
    void RestartCascade() override {}
    bool ShowNotificationWindow(const CMessageInfo&, const char*) override { return false; }
    void PlayMediaFile(const char*, const char*, const char*) override {}
    bool IsEnvelopeOpen() override { return false; }
    void ShowEnvelope() override {}
    void ReplyOrForward(CMailAccount&, const CMessageInfo&, const char*, const char*, const char*,
                        int) override
    {
    }
    void DeleteOnServer(CMailAccount&, const CMessageInfo&) override {}
    void PrintMessage(const CMessageInfo&) override {}
    void StartRepeatTimer() override {}
    void StopRepeatTimer() override {}
};

CNotifyPlatform& Platform()
{
    // Callers can use the result without a null check, whatever was set before.
    static CSilentPlatform silent;
    return g_platform != nullptr ? *g_platform : silent;
}

// A repeat pass sounds only what has just become due.
bool SoundsInThisPass(const CNotification& notification, int repeat)
{
    // CountsTowardsRepeat puts a counter back to 0 on the minute it comes due, so after a tick 0
    // means due now. With intervals of 3 and 5 minutes, the third tick leaves 0 and 3, and only
    // the first rule sounds.
    return repeat == 0 || (notification.Repeat != 0 && notification.repeatCount == 0);
}

void NotifyByRule(const CNotification& rule, CMessageInfo& message)
{
    CNotifyPlatform& platform = Platform();
    if (rule.Beep != 0)
        platform.Beep();
    if (rule.Message != 0)
        platform.ShowNotificationWindow(message, rule.MessageBoxText);
    if (rule.MediaFile != 0)
    {
        char params[kExpandedParamsSize];
        ExpandSpecialParams(params, sizeof params, rule.MediaFileParams, message, ParamQuoting::CommandLine);
        platform.PlayMediaFile(rule.MediaFilePath, params, rule.MediaFileDir);
    }
    // Hidden takes the message out of the counts in WalkMessage. A delete action run afterwards
    // replaces this state with MessageGone.
    if (rule.action.Hide != 0)
        message.state = MessageHidden;
}

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

void RunAction(const CNotifyAction& action, CMessageInfo& message)
{
    CNotifyPlatform& platform = Platform();
    if (action.ActionType == ActionPrint)
    {
        platform.PrintMessage(message);
        return;
    }
    // Only these three actions need an account; any other type ends here without a lookup.
    if (action.ActionType != ActionForward && action.ActionType != ActionReply &&
        action.ActionType != ActionDelete)
        return;
    // Without a matching account nothing is sent or deleted, and the message keeps its state.
    CMailAccount* account = FindAccount(g_accounts, message.account);
    if (account == nullptr)
        return;
    if (action.ActionType == ActionDelete)
    {
        platform.DeleteOnServer(*account, message);
        // Dropped whatever the server said: still there, it is found again
        // as new by the next check.
        message.state = MessageGone;
        return;
    }
    if (action.ActionType == ActionForward)
        platform.ReplyOrForward(*account, message, "FW: ", TextOrEmpty(action.ActionTo),
                                TextOrEmpty(action.ActionText), static_cast<int>(action.IncludeOrigText));
    else
        platform.ReplyOrForward(*account, message, "Re: ", message.author, TextOrEmpty(action.ActionText),
                                static_cast<int>(action.IncludeOrigText));
}

const CNotification* FirstMatchingRule(const CNotificationSet& set, const CMessageInfo& message)
{
    // Index order is priority: the first enabled match wins and later rules are not asked.
    for (std::uint32_t i = 0; i < set.rules.GetCount(); ++i)
    {
        const CNotification* rule = set.RuleAt(i);
        if (rule != nullptr && rule->condition.Enabled != 0 && rule->Matches(message))
            return rule;
    }
    return nullptr;
}

// What one pass has found so far.
struct CPassCounts
{
    std::int32_t totalNew = 0;
    std::int32_t ruleNotified = 0;
    std::int32_t defaultNeeded = 0;
};

bool NotifiedInThisPass(const CNotificationSet& set, const CMessageInfo& message, int again, int repeat)
{
    if (message.state == MessageNew)
        return true;
    if (message.state != MessageAnnounced)
        return false;
    // The text comparison stands in for a time comparison, so received and repeatStart need one
    // format whose text order is time order. Equal texts count as received in time.
    return again != 0 || (repeat != 0 && std::strcmp(message.received, set.repeatStart) >= 0);
}

// A message that its rule hid or deleted is no longer new or unread.
bool LeftTheCounts(const CMessageInfo& message)
{
    return message.state == MessageHidden || message.state == MessageGone;
}

void WalkMessage(const CNotificationSet& set, CMessageInfo& message, int again, int repeat,
                 CPassCounts& counts)
{
    std::int32_t unread = message.state == MessageOld ? 1 : 0;
    std::int32_t isNew = 0;
    if (NotifiedInThisPass(set, message, again, repeat))
    {
        // Read before the next line overwrites the state; afterwards a first announcement looks
        // like a repeated one.
        const bool firstAnnouncement = message.state == MessageNew;
        // Must come before ApplyRules, which may set Hidden or Gone; set later, it would undo
        // that.
        message.state = MessageAnnounced;
        unread = 1;
        int notified = 0;
        // A matching rule with NoNotify leaves notified at 0: the message counts as unread but not
        // as new. UseDefaultAlways still asks for the default notification then.
        if (ApplyRules(set, message, notified, repeat, firstAnnouncement))
        {
            isNew = notified;
            counts.ruleNotified += notified;
            if (set.UseDefault == UseDefaultAlways)
                ++counts.defaultNeeded;
        }
        else
        {
            isNew = 1;
            if (set.UseDefault != UseDefaultNever)
                ++counts.defaultNeeded;
        }
        if (LeftTheCounts(message))
            unread = isNew = 0;
    }
    else if (again == 0 && message.state == MessageAnnounced)
        unread = isNew = 1;
    // An announced message that this repeat does not notify again arrives here with 1 and 1, so
    // rebuilding the counts does not lose it.
    counts.totalNew += isNew;
    AddCounts(message.account, isNew, unread);
    // Only marked here; RemoveGone drops it after the walk, so the indexes stay valid during the
    // loop.
    if (message.state == MessageUnseen)
        message.state = MessageGone;
}

void RunDefaultNotification(const CNotificationSet& set)
{
    // The caller has already returned when there is no default notification.
    const CDefaultNotification& notification = *set.defaultNotification;
    CNotifyPlatform& platform = Platform();
    if (notification.Beep != 0)
        platform.Beep();
    // Its parameters are the user's own, passed as stored.
    if (notification.MediaFile != 0)
        platform.PlayMediaFile(notification.MediaFilePath, notification.MediaFileParams,
                               notification.MediaFileDir);
    // An envelope that is already open is refreshed even when the option is off.
    if (platform.IsEnvelopeOpen() || notification.Envelope != 0)
        platform.ShowEnvelope();
}

bool Repeats(const CNotificationSet& set)
{
    for (std::uint32_t i = 0; i < set.rules.GetCount(); ++i)
    {
        const CNotification* rule = set.RuleAt(i);
        if (rule != nullptr && rule->condition.Enabled != 0 && rule->Repeat != 0)
            return true;
    }
    return set.defaultNotification != nullptr && set.defaultNotification->Repeat != 0;
}

// A rule with RepeatMinutes 0 counts on and never comes due.
bool CountsTowardsRepeat(CNotification& notification)
{
    if (notification.Repeat == 0)
        return false;
    // Counts first, then compares: with RepeatMinutes 3 the counter goes 1, 2, and the third call
    // resets it and reports due.
    if (++notification.repeatCount != notification.RepeatMinutes)
        return false;
    notification.repeatCount = 0;
    return true;
}

void AcknowledgeMessages(CMessageList& messages, int flag)
{
    SetAcknowledgedAll(static_cast<std::uint32_t>(flag));
    if (flag != 1)
        return;
    StopRepeatTimer();
    AcknowledgeNew(messages);
}

} // namespace

void SetNotifyPlatform(CNotifyPlatform* platform)
{
    // The pointer is kept, not the object, so the platform must outlive its use here. Null brings
    // back the silent one.
    g_platform = platform;
}

bool ApplyRules(const CNotificationSet& set, CMessageInfo& message, int& notified, int repeat,
                bool firstAnnouncement)
{
    // Set before the first return, so the caller reads 0 when no rule matches.
    notified = 0;
    const CNotification* rule = FirstMatchingRule(set, message);
    if (rule == nullptr)
        return false;
    // This return skips the rule's action as well as its sounds.
    if (rule->NoNotify != 0)
        return true;
    // Stays 1 when a repeat finds the rule not due, so the message is still counted as new.
    notified = 1;
    if (SoundsInThisPass(*rule, repeat))
        NotifyByRule(*rule, message);
    if (repeat == 0 && firstAnnouncement)
        RunAction(rule->action, message);
    return true;
}

void NotifyNewMail(CMessageList& messages, int again, int repeat)
{
    const CNotificationSet& set = g_notifications;
    // Leaves before ResetCounts, so the icons keep their previous counts.
    if (set.defaultNotification == nullptr)
        return;
    // WalkMessage only adds to the counts, so they must start from zero.
    ResetCounts();
    Platform().RestartCascade();
    CPassCounts counts;
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        if (CMessageInfo* message = MessageAt(messages, i))
            WalkMessage(set, *message, again, repeat, counts);
    }
    RemoveGone(messages);
    // However many messages asked for it, the default notification runs once per pass.
    if (counts.defaultNeeded > 0 && set.UseDefault != UseDefaultNever &&
        SoundsInThisPass(*set.defaultNotification, repeat))
        RunDefaultNotification(set);
    if (again == 0 && (counts.defaultNeeded > 0 || counts.ruleNotified > 0))
        AcknowledgeMessages(messages, 0);
    // Comes after the alerting above so that it has the last word. If the only new message was
    // hidden by its rule, ruleNotified is 1 but totalNew is 0, and the icons end acknowledged.
    if (counts.totalNew <= 0)
        AcknowledgeMessages(messages, 1);
}

void Acknowledge(int flag)
{
    AcknowledgeMessages(g_messages, flag);
}

void StartRepeatTimer(const char* start)
{
    CNotificationSet& set = g_notifications;
    if (!Repeats(set) || set.repeatTimerRunning)
        return;
    Platform().StartRepeatTimer();
    CopyText(set.repeatStart, start, sizeof set.repeatStart);
    set.repeatTimerRunning = true;
}

void StopRepeatTimer()
{
    CNotificationSet& set = g_notifications;
    if (!set.repeatTimerRunning)
        return;
    Platform().StopRepeatTimer();
    set.repeatTimerRunning = false;
}

int RepeatTick()
{
    CNotificationSet& set = g_notifications;
    bool due = false;
    // No early exit at the first due rule: each enabled repeating rule must advance on every tick
    // or its interval would stretch.
    for (std::uint32_t i = 0; i < set.rules.GetCount(); ++i)
    {
        CNotification* rule = set.RuleAt(i);
        if (rule != nullptr && rule->condition.Enabled != 0 && CountsTowardsRepeat(*rule))
            due = true;
    }
    // Tested apart from due, so the default counter moves even when a rule is already due.
    if (set.defaultNotification != nullptr && CountsTowardsRepeat(*set.defaultNotification))
        due = true;
    return due ? 1 : 0;
}

void ResetRepeatCounters()
{
    const CNotificationSet& set = g_notifications;
    for (std::uint32_t i = 0; i < set.rules.GetCount(); ++i)
    {
        if (CNotification* rule = set.RuleAt(i))
            rule->repeatCount = 0;
    }
}
