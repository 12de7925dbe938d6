// The Icons page of the options sheet: adds, removes, orders and edits the
// icon groups on copies, which replace the live icons only with OK.
#ifndef QUORBINET_TRAY_ICONSPAGE_H
#define QUORBINET_TRAY_ICONSPAGE_H

#include <windows.h>

#include <prsht.h>

#include <cstdint>

// The page's index in the options sheet, as LastPropPage holds it.
constexpr std::uint32_t kIconsPageIndex = 2;

// iconOwner receives the icons' notification-area callbacks (the main
// window); saveSettings writes the global values and the icons.
PROPSHEETPAGEA IconsPage(HWND iconOwner, void (*saveSettings)());

#endif
