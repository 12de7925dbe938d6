/*
 * Keeps the rule list and the default notification and moves both between memory and the settings
 * store. Rules sit in the list as CListItem pointers, which RuleAt turns back. Loading empties the
 * set before it reads, and saving numbers the rules by their list positions, so that their
 * priority is kept. ownsRules decides whether removing or replacing an object also deletes it.
 */
#include "notify/NotificationSet.h"

#include "base/ActivityLog.h"
#include "base/TextHelpers.h"
#include "settings/NumberedSet.h"

#include <new>

CNotificationSet g_notifications(true);

namespace
{

constexpr CNumberedSet kRuleSet{"Notifications", "", 0, nullptr};
constexpr const char kDefaultName[] = "Default";

// "%T" asks for the text; "%%T" is a percent sign and a T.
bool AsksForText(const char* text)
{
    return text != nullptr && FindNoCase(text, "%T") >= 0 && FindNoCase(text, "%%T") < 0;
}

bool NeedsText(const CNotification& rule)
{
    const std::uint32_t type = rule.action.ActionType;
    return rule.condition.TextCondition > 0 || AsksForText(rule.MediaFileParams) ||
           AsksForText(rule.MessageBoxText) || type == ActionPrint ||
           ((type == ActionForward || type == ActionReply) && rule.action.IncludeOrigText != 0);
}

} // namespace

CNotificationSet::~CNotificationSet()
{
    if (ownsRules)
        delete defaultNotification;
}

// The list hands back untyped pointers that were stored as CListItem*, so the cast must pass
// through that type before it reaches CNotification.
CNotification* CNotificationSet::RuleAt(std::uint32_t index) const
{
    return static_cast<CNotification*>(static_cast<CListItem*>(rules.GetAt(index)));
}

void CNotificationSet::RemoveRules()
{
    void* rule = nullptr;
    // Runs from the back, with 3 rules at 2, 1, 0, so that no removal shifts an index still to
    // come.
    for (std::uint32_t i = rules.GetCount(); i-- > 0;)
    {
        rules.RemoveAt(i, &rule);
        if (ownsRules)
            delete static_cast<CListItem*>(rule);
    }
}

void CNotificationSet::SetDefaultNotification(const CDefaultNotification& notification)
{
    // The copy is complete before the old object goes: notification may be the current default
    // itself, and a failed allocation leaves that one in place.
    auto* copy = new (std::nothrow) CDefaultNotification;
    if (copy == nullptr)
    {
        g_activityLog.AddError("Out of memory error");
        return;
    }
    copy->CopyFrom(notification);
    if (ownsRules)
        delete defaultNotification;
    defaultNotification = copy;
}

void LoadNotifications(CNotificationSet& set, CSettingsKey& parent, const char* path, CLogSink& log)
{
    const auto key = parent.OpenSubkey(path, true);
    if (key == nullptr)
        return;
    set.RemoveRules();
    // Set first so that the mode of an earlier load does not remain when none is stored.
    set.UseDefault = UseDefaultAlways;
    ReadDword(*key, "UseDefault", set.UseDefault);
    if (set.ownsRules)
        delete set.defaultNotification;
    // Null after a failed allocation; saving then skips the default, and the options page falls
    // back to initial values.
    set.defaultNotification = new (std::nothrow) CDefaultNotification;
    if (set.defaultNotification == nullptr)
        log.AddError("Out of memory error");
    else
        set.defaultNotification->Load(*key, kDefaultName);
    ReadNumberedSet(*key, kRuleSet, log,
                    [&](CSettingsKey&, std::uint32_t number)
                    {
                        auto* rule = new (std::nothrow) CNotification;
                        if (rule == nullptr)
                        {
                            log.AddError("Out of memory error");
                            return;
                        }
                        rule->Load(*key, MemberName(kRuleSet, number).c_str());
                        set.rules.AddTail(static_cast<CListItem*>(rule));
                    });
}

void SaveNotifications(const CNotificationSet& set, CSettingsKey& parent, const char* path, CLogSink& log)
{
    const auto key = parent.OpenSubkey(path, true);
    if (key == nullptr)
        return;
    if (HoldsUnreadableCount(*key, kRuleSet))
        log.AddError("Notification rules not saved: the stored ones cannot be loaded and are kept.");
    else
    {
        for (std::uint32_t i = 0; i < set.rules.GetCount(); ++i)
            set.RuleAt(i)->Save(*key, MemberName(kRuleSet, i).c_str());
        // Written after the rules, so that a raised count does not name subkeys still to be
        // written.
        WriteDword(*key, kRuleSet.countName, set.rules.GetCount());
    }
    WriteDword(*key, "UseDefault", set.UseDefault);
    if (set.defaultNotification != nullptr)
        set.defaultNotification->Save(*key, kDefaultName);
}

bool RulesNeedText(const CNotificationSet& set)
{
    for (std::uint32_t i = 0; i < set.rules.GetCount(); ++i)
    {
        const CNotification* rule = set.RuleAt(i);
        // NeedsText does not look at Enabled, so a disabled rule has to be passed over here.
        if (rule != nullptr && rule->condition.Enabled != 0 && NeedsText(*rule))
            return true;
    }
    return false;
}
