// A font as the settings store keeps it: the fields of a font description
// that are stored, one value each, in a key of its own.
#ifndef QUORBINET_SETTINGS_STOREDFONT_H
#define QUORBINET_SETTINGS_STOREDFONT_H

#include "settings/SettingsStore.h"

#include <cstdint>

// The width of a face name, terminator included, as a font description holds it.
constexpr std::size_t kFontFaceSize = 32;

struct CStoredFont
{
    std::int32_t height = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t pitchAndFamily = 0;
    char faceName[kFontFaceSize] = {};
};

// Clears the whole font, then fills the fields from the values present; the
// result is that of reading Face.
bool ReadFont(const CSettingsKey& key, CStoredFont& font);
// True when every value was written; every value is tried.
bool WriteFont(CSettingsKey& key, const CStoredFont& font);

#endif
