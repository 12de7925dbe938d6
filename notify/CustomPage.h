// The Custom Notifications page of the options sheet: adds, removes, orders,
// enables and edits the rules on copies, which replace the set's rules only
// with OK.
#ifndef QUORBINET_NOTIFY_CUSTOMPAGE_H
#define QUORBINET_NOTIFY_CUSTOMPAGE_H

#include <windows.h>

#include <prsht.h>

#include <cstdint>

// The page's index in the options sheet, as LastPropPage holds it.
constexpr std::uint32_t kCustomPageIndex = 3;

// saveSettings writes the global values and the notification set.
PROPSHEETPAGEA CustomPage(void (*saveSettings)());

#endif
