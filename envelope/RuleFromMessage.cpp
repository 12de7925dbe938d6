/*
 * Turns a message's author and subject into a rule and appends it to the set. The rule is filled
 * in before it joins the list, and running out of memory on the way ends in a log line, not in an
 * exception for the caller.
 */
#include "envelope/RuleFromMessage.h"

#include "base/TextHelpers.h"

#include <new>
#include <string>

namespace
{

// Size is deduced from the array itself, so the copy's limit follows the field's declaration.
template <std::size_t Size> void SetEquals(std::uint32_t& condition, char (&text)[Size], const char* value)
{
    condition = OperatorEquals;
    CopyText(text, value, Size);
}

// Cut to what the field holds.
void SetDisplayName(CNotifyCondition& condition, const std::string& name)
{
    CopyText(condition.DisplayName, name.c_str(), sizeof condition.DisplayName);
}

void MakeRule(CNotification& rule, int kind, const CMessageInfo& message)
{
    CNotifyCondition& condition = rule.condition;
    switch (kind)
    {
    case IgnoreAuthorRule:
        rule.NoNotify = 1;
        SetEquals(condition.AuthorCondition, condition.AuthorText, message.author);
        SetDisplayName(condition, std::string("Ignore Author: ") + message.author);
        break;
    case IgnoreSubjectRule:
        rule.NoNotify = 1;
        SetEquals(condition.SubjectCondition, condition.SubjectText, message.subject);
        SetDisplayName(condition, std::string("Ignore Subject: ") + message.subject);
        break;
    // Takes any other kind too. Both conditions are set and NoNotify is left alone; author Ann and
    // subject Lunch are named "Notify when Author=Ann, Subject=Lunch".
    default:
        SetEquals(condition.AuthorCondition, condition.AuthorText, message.author);
        SetEquals(condition.SubjectCondition, condition.SubjectText, message.subject);
        SetDisplayName(condition,
                       std::string("Notify when Author=") + message.author + ", Subject=" + message.subject);
        break;
    }
}

} // namespace

void AddRuleFromMessage(CNotificationSet& set, int kind, const CMessageInfo& message, CLogSink& log)
{
    try
    {
        auto* rule = new CNotification;
        rule->Beep = 0;
        MakeRule(*rule, kind, message);
        try
        {
            set.rules.AddTail(rule);
        }
        catch (const std::bad_alloc&)
        {
            // The list did not take the rule, so it is still owned here; the rethrow reaches the
            // outer handler, which logs.
            delete rule;
            throw;
        }
    }
    catch (const std::bad_alloc&)
    {
        log.AddError("Out of memory error");
    }
}
