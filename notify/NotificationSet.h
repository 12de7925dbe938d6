// The notification set: the custom rules in priority order, when the default
// notification runs, and the default notification itself; and the set's
// storage, a key with UseDefault, Count, the subkey "Default" and one subkey
// per rule, "0" on, overwritten in place.
#ifndef QUORBINET_NOTIFY_NOTIFICATIONSET_H
#define QUORBINET_NOTIFY_NOTIFICATIONSET_H

#include "base/LogSink.h"
#include "notify/Notification.h"
#include "protocols/HeaderDate.h"
#include "settings/ItemList.h"
#include "settings/SettingsStore.h"

#include <cstdint>

// When the default notification runs beside the rules.
enum UseDefaultMode : std::uint32_t
{
    UseDefaultAlways = 0,
    UseDefaultWhenNoRuleMatches = 1,
    UseDefaultNever = 2,
};

class CNotificationSet
{
  public:
    // An owning set deletes its rules and its default notification.
    explicit CNotificationSet(bool owning = false) : rules(owning), ownsRules(owning) {}
    CNotificationSet(const CNotificationSet&) = delete;
    CNotificationSet& operator=(const CNotificationSet&) = delete;
    ~CNotificationSet();

    CNotification* RuleAt(std::uint32_t index) const;
    // Empties the rules, deleting them when the set owns them.
    void RemoveRules();
    // Replaces the default notification by a copy of notification.
    void SetDefaultNotification(const CDefaultNotification& notification);

    CItemList rules;
    std::uint32_t UseDefault = UseDefaultAlways;
    CDefaultNotification* defaultNotification = nullptr;
    bool ownsRules;
    bool repeatTimerRunning = false;
    char repeatStart[kTimeStampSize] = {};
};

// The program's set, for its whole run.
extern CNotificationSet g_notifications;

// Replaces the set's rules, UseDefault and default notification by those
// stored at path below parent, the key created when missing. A rule subkey
// that is missing is skipped, and so are those beyond Count; a Count that is
// not a number gives no rules and is reported, and the rules stored stay.
void LoadNotifications(CNotificationSet& set, CSettingsKey& parent, const char* path, CLogSink& log);
// Writes the whole set at path below parent over what is stored; subkeys of
// rules beyond the new Count stay, never read. Stored rules that could not be
// loaded are not overwritten (reported); UseDefault and the default are still
// written.
void SaveNotifications(const CNotificationSet& set, CSettingsKey& parent, const char* path, CLogSink& log);

// Whether an enabled rule needs the messages' texts: a text test, a "%T" in
// its notification texts, printing, or a forward or reply that quotes the
// text. The default notification is not looked at.
bool RulesNeedText(const CNotificationSet& set);

#endif
