// The Schedule page of the options sheet: adds, edits and removes schedule
// entries on a working copy, which replaces the live schedule only with OK.
#ifndef QUORBINET_SCHEDULE_SCHEDULEPAGE_H
#define QUORBINET_SCHEDULE_SCHEDULEPAGE_H

#include "settings/SettingsStore.h"

#include <windows.h>

#include <prsht.h>

#include <cstdint>
#include <memory>

// The page's index in the options sheet, as LastPropPage holds it.
constexpr std::uint32_t kSchedulePageIndex = 0;

// openSettings opens the profile's settings key, below which the schedule is
// stored; saveSettings writes the global values.
PROPSHEETPAGEA SchedulePage(std::unique_ptr<CSettingsKey> (*openSettings)(), void (*saveSettings)());

#endif
