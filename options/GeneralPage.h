// The General page of the options sheet: start with Windows, the movie
// player, the logging level.
#ifndef QUORBINET_OPTIONS_GENERALPAGE_H
#define QUORBINET_OPTIONS_GENERALPAGE_H

#include "options/OptionsSheet.h"

#include <prsht.h>

#include <cstdint>

// The page's index in the sheet, as LastPropPage holds it.
constexpr std::uint32_t kGeneralPageIndex = 4;

// program must outlive the sheet.
PROPSHEETPAGEA GeneralPage(const COptionsProgram& program);

#endif
