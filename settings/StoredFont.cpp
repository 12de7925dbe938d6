#include "settings/StoredFont.h"

namespace
{

// Missing numbers stay zero, like the rest of the cleared font.
std::uint32_t ReadNumberOrZero(const CSettingsKey& key, const char* name)
{
    std::uint32_t number = 0;
    ReadDword(key, name, number);
    return number;
}

} // namespace

bool ReadFont(const CSettingsKey& key, CStoredFont& font)
{
    font = CStoredFont{};
    font.height = static_cast<std::int32_t>(ReadNumberOrZero(key, "Height"));
    font.weight = static_cast<std::int32_t>(ReadNumberOrZero(key, "Weight"));
    font.italic = static_cast<std::uint8_t>(ReadNumberOrZero(key, "Italic"));
    font.underline = static_cast<std::uint8_t>(ReadNumberOrZero(key, "Underline"));
    font.pitchAndFamily = static_cast<std::uint8_t>(ReadNumberOrZero(key, "PitchAndFamily"));
    return ReadText(key, "Face", font.faceName);
}

bool WriteFont(CSettingsKey& key, const CStoredFont& font)
{
    // A braced list is evaluated from left to right, and every value is
    // written even after a failure.
    const bool written[] = {
        WriteDword(key, "Height", static_cast<std::uint32_t>(font.height)),
        WriteDword(key, "Weight", static_cast<std::uint32_t>(font.weight)),
        WriteDword(key, "Italic", font.italic),
        WriteDword(key, "Underline", font.underline),
        WriteDword(key, "PitchAndFamily", font.pitchAndFamily),
        WriteString(key, "Face", font.faceName),
    };
    for (const bool ok : written)
        if (!ok)
            return false;
    return true;
}
