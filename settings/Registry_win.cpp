#include "settings/Registry.h"

#include "settings/RegistryStore.h"

#include <algorithm>

namespace
{

// A number of ReadFont: zero when missing, like the rest of the cleared description.
std::uint32_t ReadNumberOrZero(HKEY key, const char* name)
{
    std::uint32_t number = 0;
    ReadDword(key, name, number);
    return number;
}

} // namespace

HKEY OpenKey(HKEY parent, const char* subKey, BOOL create, LONG* error)
{
    const REGSAM access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
    HKEY key = nullptr;
    const LONG result = create ? RegCreateKeyExA(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                                 nullptr, &key, nullptr)
                               : RegOpenKeyExA(parent, subKey, 0, access, &key);
    if (result == ERROR_SUCCESS)
        return key;
    if (error != nullptr)
        *error = result;
    return nullptr;
}

// The typed reads and writes are the store's, on a view of the handle.
BOOL ReadString(HKEY key, const char* name, char* buffer, DWORD size)
{
    return ReadString(CRegistryKeyView(key), name, buffer, size) ? TRUE : FALSE;
}

BOOL WriteString(HKEY key, const char* name, const char* text)
{
    CRegistryKeyView view(key);
    return WriteString(view, name, text) ? TRUE : FALSE;
}

BOOL ReadDword(HKEY key, const char* name, std::uint32_t& value)
{
    return ReadDword(CRegistryKeyView(key), name, value) ? TRUE : FALSE;
}

BOOL WriteDword(HKEY key, const char* name, std::uint32_t value)
{
    CRegistryKeyView view(key);
    return WriteDword(view, name, value) ? TRUE : FALSE;
}

BOOL ReadNumber(HKEY key, const char* name, std::int32_t& value)
{
    return ReadNumber(CRegistryKeyView(key), name, value) ? TRUE : FALSE;
}

BOOL WriteNumber(HKEY key, const char* name, std::int32_t value)
{
    CRegistryKeyView view(key);
    return WriteNumber(view, name, value) ? TRUE : FALSE;
}

BOOL ReadFont(HKEY key, LOGFONTA& font)
{
    font = LOGFONTA{};
    font.lfHeight = static_cast<LONG>(ReadNumberOrZero(key, "Height"));
    font.lfWeight = static_cast<LONG>(ReadNumberOrZero(key, "Weight"));
    font.lfItalic = static_cast<BYTE>(ReadNumberOrZero(key, "Italic"));
    font.lfUnderline = static_cast<BYTE>(ReadNumberOrZero(key, "Underline"));
    font.lfPitchAndFamily = static_cast<BYTE>(ReadNumberOrZero(key, "PitchAndFamily"));
    return ReadString(key, "Face", font.lfFaceName, sizeof font.lfFaceName);
}

BOOL WriteFont(HKEY key, const LOGFONTA& font)
{
    // A braced list is evaluated from left to right, and every value is written
    // even after a failure.
    const BOOL written[] = {
        WriteDword(key, "Height", static_cast<std::uint32_t>(font.lfHeight)),
        WriteDword(key, "Weight", static_cast<std::uint32_t>(font.lfWeight)),
        WriteDword(key, "Italic", font.lfItalic),
        WriteDword(key, "Underline", font.lfUnderline),
        WriteDword(key, "PitchAndFamily", font.lfPitchAndFamily),
        WriteString(key, "Face", font.lfFaceName),
    };
    return std::all_of(std::begin(written), std::end(written), [](BOOL ok) { return ok != FALSE; });
}
