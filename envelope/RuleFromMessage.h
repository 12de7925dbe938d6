// Custom rules made from a message of the envelope window.
#ifndef QUORBINET_ENVELOPE_RULEFROMMESSAGE_H
#define QUORBINET_ENVELOPE_RULEFROMMESSAGE_H

#include "base/LogSink.h"
#include "notify/NotificationSet.h"
#include "protocols/MessageInfo.h"

enum RuleFromMessageKind : int
{
    IgnoreAuthorRule = 0,
    IgnoreSubjectRule = 1,
    // Matches the author and subject, and tells nothing until the user
    // gives it a notification.
    NotifyAuthorSubjectRule = 2,
};

// Appends to the set's rules, at the lowest priority, a rule that picks out
// messages with the message's author, subject, or both; not saved here.
void AddRuleFromMessage(CNotificationSet& set, int kind, const CMessageInfo& message, CLogSink& log);

#endif
