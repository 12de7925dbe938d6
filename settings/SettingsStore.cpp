#include "settings/SettingsStore.h"

#include <algorithm>
#include <cstring>

// The stored data may lack a terminator, or not be text at all: only a text
// that fits with its terminator reaches the caller's buffer. A value larger
// than the buffer fails even when its text would fit, as the registry refuses
// to read it into a buffer that small.
bool ReadString(const CSettingsKey& key, const char* name, char* buffer, std::size_t size)
{
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    if (size == 0 || !key.QueryValue(name, type, data) || data.size() > size)
        return false;
    const auto textEnd = std::find(data.begin(), data.end(), '\0');
    const auto textLength = static_cast<std::size_t>(textEnd - data.begin());
    if (textLength >= size)
        return false;
    std::memcpy(buffer, data.data(), textLength);
    buffer[textLength] = '\0';
    return true;
}

bool WriteString(CSettingsKey& key, const char* name, const char* text)
{
    return key.SetValue(name, StoredText, text, std::strlen(text) + 1);
}

// A shorter value would replace only some of the bytes of the preset number.
bool ReadDword(const CSettingsKey& key, const char* name, std::uint32_t& value)
{
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    if (!key.QueryValue(name, type, data) || data.size() != sizeof value)
        return false;
    std::memcpy(&value, data.data(), sizeof value);
    return true;
}

bool WriteDword(CSettingsKey& key, const char* name, std::uint32_t value)
{
    return key.SetValue(name, StoredNumber, &value, sizeof value);
}

bool ReadNumber(const CSettingsKey& key, const char* name, std::int32_t& value)
{
    std::uint32_t number = 0;
    if (!ReadDword(key, name, number))
        return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

bool WriteNumber(CSettingsKey& key, const char* name, std::int32_t value)
{
    return WriteDword(key, name, static_cast<std::uint32_t>(value));
}
