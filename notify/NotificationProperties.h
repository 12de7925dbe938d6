// "Notification Properties": a rule's Condition, Notification and Action
// pages. Each page edits a working copy of its part of the rule and hands it
// to the rule only when OK closes the sheet.
#ifndef QUORBINET_NOTIFY_NOTIFICATIONPROPERTIES_H
#define QUORBINET_NOTIFY_NOTIFICATIONPROPERTIES_H

#include "notify/Notification.h"

#include <windows.h>

#include <prsht.h>

// Modal, owned by owner; opens on "Condition".
void ShowNotificationProperties(HWND owner, CNotification& rule);

// The pages; rule must outlive the sheet.
PROPSHEETPAGEA ConditionPage(CNotification& rule);
PROPSHEETPAGEA RuleNotificationPage(CNotification& rule);
PROPSHEETPAGEA ActionPage(CNotification& rule);

#endif
