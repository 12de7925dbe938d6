/*
 * Offers the settings reads and writes to callers that hold a raw registry handle. Each typed
 * function wraps the handle in a view that does not close it, calls the overload of the same name
 * for settings keys, and turns its bool into a BOOL. Fonts also pass through CStoredFont on the
 * way in and out.
 */
#include "settings/Registry.h"

#include "settings/RegistryStore.h"

#include <cstring>

HKEY OpenKey(HKEY parent, const char* subKey, BOOL create, LONG* error)
{
    // Write rights are requested even when create is not set, so a key the user may only read
    // fails to open.
    const REGSAM access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
    HKEY key = nullptr;
    const LONG result = create ? RegCreateKeyExA(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                                 nullptr, &key, nullptr)
                               : RegOpenKeyExA(parent, subKey, 0, access, &key);
    if (result == ERROR_SUCCESS)
        return key;
    // The error code is written only on failure; after a success the caller's variable still holds
    // its earlier value.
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
    // The view is a named object because a write takes a non-const reference, to which a temporary
    // cannot bind.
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

LOGFONTA ToLogFont(const CStoredFont& stored)
{
    // Fields that CStoredFont lacks, such as lfWidth and lfCharSet, stay zero from this
    // initialization.
    LOGFONTA font{};
    font.lfHeight = stored.height;
    font.lfWeight = stored.weight;
    font.lfItalic = stored.italic;
    font.lfUnderline = stored.underline;
    font.lfPitchAndFamily = stored.pitchAndFamily;
    // Equal widths keep the copy within both arrays, here and in ToStoredFont.
    static_assert(sizeof font.lfFaceName == sizeof stored.faceName, "face names of one width");
    std::memcpy(font.lfFaceName, stored.faceName, sizeof font.lfFaceName);
    font.lfFaceName[sizeof font.lfFaceName - 1] = '\0';
    return font;
}

CStoredFont ToStoredFont(const LOGFONTA& font)
{
    CStoredFont stored;
    stored.height = font.lfHeight;
    stored.weight = font.lfWeight;
    stored.italic = font.lfItalic;
    stored.underline = font.lfUnderline;
    stored.pitchAndFamily = font.lfPitchAndFamily;
    std::memcpy(stored.faceName, font.lfFaceName, sizeof stored.faceName);
    // A name that fills the whole array loses its last character, so the stored text always ends.
    stored.faceName[sizeof stored.faceName - 1] = '\0';
    return stored;
}

BOOL ReadFont(HKEY key, LOGFONTA& font)
{
    CStoredFont stored;
    const bool read = ReadFont(CRegistryKeyView(key), stored);
    // The font is replaced even when the read fails, so unlike the number reads this one does not
    // preserve the caller's preset.
    font = ToLogFont(stored);
    return read ? TRUE : FALSE;
}

BOOL WriteFont(HKEY key, const LOGFONTA& font)
{
    CRegistryKeyView view(key);
    return WriteFont(view, ToStoredFont(font)) ? TRUE : FALSE;
}
