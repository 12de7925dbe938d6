// The Notification page of the options sheet: the default notification and
// when it runs beside the custom rules, edited on a copy that replaces the
// set's only with OK.
#ifndef QUORBINET_NOTIFY_NOTIFICATIONPAGE_H
#define QUORBINET_NOTIFY_NOTIFICATIONPAGE_H

#include "notify/Notification.h"

#include <windows.h>

#include <prsht.h>

#include <cstdint>

// The page's index in the options sheet, as LastPropPage holds it.
constexpr std::uint32_t kNotificationPageIndex = 1;

// The envelope window's options on the page's copy of the default
// notification; true when they were changed.
using EnvelopeOptionsDialog = bool (*)(HWND owner, CDefaultNotification& notification);

// saveSettings writes the global values and the notification set.
// envelopeOptions opens the envelope's options from the page's "&Options...",
// which stays disabled without it.
PROPSHEETPAGEA NotificationPage(void (*saveSettings)(), EnvelopeOptionsDialog envelopeOptions);

#endif
