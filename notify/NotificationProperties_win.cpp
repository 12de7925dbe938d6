/*
 * Gives the same rule to three page builders, in tab order, and runs them as one sheet.
 */
#include "notify/NotificationProperties.h"

#include "base/PropertySheet.h"

void ShowNotificationProperties(HWND owner, CNotification& rule)
{
    const PROPSHEETPAGEA pages[] = {ConditionPage(rule), RuleNotificationPage(rule), ActionPage(rule)};
    ShowPropertySheet(owner, "Notification Properties", pages, sizeof pages / sizeof pages[0], 0);
}
