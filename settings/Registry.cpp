#include "settings/Registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// The stored data may lack a terminator, or not be text at all, and the
// registry leaves the buffer undefined when the data does not fit: so the
// data goes to a scratch buffer, and only a text that fits with its
// terminator reaches the caller's.
BOOL ReadString(HKEY key, const char* name, char* buffer, DWORD size)
{
    if (size == 0)
        return FALSE;
    std::vector<char> data(size);
    DWORD length = size;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &length) !=
        ERROR_SUCCESS)
        return FALSE;
    const auto textEnd = std::find(data.begin(), data.begin() + length, '\0');
    const auto textLength = static_cast<DWORD>(textEnd - data.begin());
    if (textLength >= size)
        return FALSE;
    std::memcpy(buffer, data.data(), textLength);
    buffer[textLength] = '\0';
    return TRUE;
}

BOOL WriteString(HKEY key, const char* name, const char* text)
{
    const auto length = static_cast<DWORD>(std::strlen(text) + 1);
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), length) == ERROR_SUCCESS;
}

// A shorter value would replace only some of the bytes of the preset number.
BOOL ReadDword(HKEY key, const char* name, std::uint32_t& value)
{
    std::uint32_t data = 0;
    DWORD length = sizeof data;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &length) !=
            ERROR_SUCCESS ||
        length != sizeof data)
        return FALSE;
    value = data;
    return TRUE;
}

BOOL WriteDword(HKEY key, const char* name, std::uint32_t value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

BOOL ReadNumber(HKEY key, const char* name, std::int32_t& value)
{
    std::uint32_t number = 0;
    if (!ReadDword(key, name, number))
        return FALSE;
    value = static_cast<std::int32_t>(number);
    return TRUE;
}

BOOL WriteNumber(HKEY key, const char* name, std::int32_t value)
{
    return WriteDword(key, name, static_cast<std::uint32_t>(value));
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
