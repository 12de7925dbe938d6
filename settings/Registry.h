// The functions through which every part of the program reads and writes the
// registry. A failed read leaves the caller's value as it was, which is how a
// field preset to its default keeps it when the value is missing.
#ifndef QUORBINET_SETTINGS_REGISTRY_H
#define QUORBINET_SETTINGS_REGISTRY_H

#include "settings/StoredFont.h"

#include <cstddef>
#include <cstdint>

#include <windows.h>

// Opens subKey of parent for reading, creating subkeys and setting values;
// with create, every missing key of the path is created. Null on failure, with
// the registry's error code in *error when error is given. The caller closes
// the key with RegCloseKey.
HKEY OpenKey(HKEY parent, const char* subKey, BOOL create, LONG* error = nullptr);

// Reads a value of any type as text into buffer (size bytes, terminator
// included), cut at its first zero byte. Fails, leaving the buffer as it was,
// when the value is missing or its text and terminator do not fit.
BOOL ReadString(HKEY key, const char* name, char* buffer, DWORD size);
BOOL WriteString(HKEY key, const char* name, const char* text);

// ReadString into the whole width of a field, so that a text that fills it
// reads back as written.
template <std::size_t N> BOOL ReadText(HKEY key, const char* name, char (&field)[N])
{
    return ReadString(key, name, field, static_cast<DWORD>(N));
}

// Takes a stored value of exactly 4 bytes, whatever its type; otherwise fails
// and leaves value as it was.
BOOL ReadDword(HKEY key, const char* name, std::uint32_t& value);
BOOL WriteDword(HKEY key, const char* name, std::uint32_t value);

// A signed number kept in the same 4 bytes as ReadDword and WriteDword keep
// an unsigned one.
BOOL ReadNumber(HKEY key, const char* name, std::int32_t& value);
BOOL WriteNumber(HKEY key, const char* name, std::int32_t value);

// Clears the whole description, then fills the height, weight, italic,
// underline, pitch and family and face name from the values present. The
// result is that of reading Face.
BOOL ReadFont(HKEY key, LOGFONTA& font);
// Nonzero when every value was written.
BOOL WriteFont(HKEY key, const LOGFONTA& font);

// A font description and the fields of it that are stored; the fields not
// stored are zero.
LOGFONTA ToLogFont(const CStoredFont& stored);
CStoredFont ToStoredFont(const LOGFONTA& font);

#endif
