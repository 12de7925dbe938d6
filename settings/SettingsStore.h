// The settings store: a tree of keys holding named values, as the registry
// keeps them. Everything that loads or saves settings goes through a
// CSettingsKey, so that the same code runs on the registry (Windows) and on a
// store in memory (the native tests).
//
// A failed read leaves the caller's value as it was, which is how a field
// preset to its default keeps it when the value is missing.
#ifndef QUORBINET_SETTINGS_SETTINGSSTORE_H
#define QUORBINET_SETTINGS_SETTINGSSTORE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The types of stored values, numbered as the registry numbers them.
enum StoredValueType : std::uint32_t
{
    StoredText = 1,   // REG_SZ
    StoredBinary = 3, // REG_BINARY
    StoredNumber = 4, // REG_DWORD
};

class CSettingsKey
{
  public:
    CSettingsKey() = default;
    CSettingsKey(const CSettingsKey&) = delete;
    CSettingsKey& operator=(const CSettingsKey&) = delete;
    virtual ~CSettingsKey() = default;

    // The subkey at path, names separated by backslashes; with create, every
    // missing key on the way is created. Null when it cannot be opened.
    virtual std::unique_ptr<CSettingsKey> OpenSubkey(const char* path, bool create) = 0;
    // The value's type and bytes as stored; false when it is missing or
    // cannot be read.
    virtual bool QueryValue(const char* name, std::uint32_t& type,
                            std::vector<unsigned char>& data) const = 0;
    virtual bool SetValue(const char* name, std::uint32_t type, const void* data, std::size_t size) = 0;
    // True when the value is gone, deleted now or never there.
    virtual bool DeleteValue(const char* name) = 0;
    // True when the subkey at path (not empty) and everything below it are
    // gone.
    virtual bool DeleteSubtree(const char* path) = 0;
    // The names of the direct subkeys.
    virtual std::vector<std::string> SubkeyNames() const = 0;
    // The names of the key's values.
    virtual std::vector<std::string> ValueNames() const = 0;
};

// Typed access, the same for every store.
//
// ReadString reads a value of any type as text into buffer (size bytes,
// terminator included), cut at its first zero byte; it fails, leaving the
// buffer as it was, when the value is missing or its text and terminator do
// not fit. ReadDword takes a stored value of exactly 4 bytes, whatever its
// type. ReadNumber and WriteNumber keep a signed number in the same 4 bytes.
bool ReadString(const CSettingsKey& key, const char* name, char* buffer, std::size_t size);
bool WriteString(CSettingsKey& key, const char* name, const char* text);
bool ReadDword(const CSettingsKey& key, const char* name, std::uint32_t& value);
bool WriteDword(CSettingsKey& key, const char* name, std::uint32_t value);
bool ReadNumber(const CSettingsKey& key, const char* name, std::int32_t& value);
bool WriteNumber(CSettingsKey& key, const char* name, std::int32_t value);

// ReadString into the whole width of a field, so that a text that fills it
// reads back as written.
template <std::size_t N> bool ReadText(const CSettingsKey& key, const char* name, char (&field)[N])
{
    return ReadString(key, name, field, N);
}

#endif
