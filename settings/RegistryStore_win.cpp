/*
 * Carries out the settings key operations with the ANSI registry functions. Keys opened here,
 * subkeys included, come back as owning objects that close their handle, while a plain view leaves
 * its handle to the caller. Registry error codes end here: callers see only true or false, a null
 * key or a list of names.
 */
#include "settings/RegistryStore.h"

#include "settings/Registry.h"

#include <shlwapi.h>

#include <utility>

namespace
{

// Room for the data of most values at the first try.
constexpr DWORD kFirstValueSize = 256;
// Key names are at most 255 characters long.
constexpr DWORD kKeyNameSize = 256;

// Adds ownership to the view. Copying is disabled because two copies would close the same handle
// twice.
class CRegistryKey final : public CRegistryKeyView
{
  public:
    explicit CRegistryKey(HKEY key) : CRegistryKeyView(key) {}
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;
    ~CRegistryKey() override { RegCloseKey(handle); }
};

bool Succeeded(LONG result)
{
    return result == ERROR_SUCCESS;
}

// For deletions, something already absent is the wanted result. FinishSave relies on this when the
// set's key does not exist yet.
bool GoneOrSucceeded(LONG result)
{
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

} // namespace

std::unique_ptr<CSettingsKey> OpenRegistryKey(HKEY root, const char* path, bool create)
{
    HKEY key = OpenKey(root, path, create ? TRUE : FALSE);
    if (key == nullptr)
        return nullptr;
    return std::make_unique<CRegistryKey>(key);
}

std::unique_ptr<CSettingsKey> CRegistryKeyView::OpenSubkey(const char* path, bool create)
{
    return OpenRegistryKey(handle, path, create);
}

// The size the registry reports for text may exceed what it then delivers:
// the data read, not the size asked, tells the length.
bool CRegistryKeyView::QueryValue(const char* name, std::uint32_t& type,
                                  std::vector<unsigned char>& data) const
{
    std::vector<unsigned char> buffer(kFirstValueSize);
    for (;;)
    {
        DWORD storedType = REG_NONE;
        // The call overwrites size, so it is set anew on each pass. A value of 1000 bytes fails at
        // 256 with size set to 1000, and the second pass reads it; if the value grew in between,
        // the loop goes round again.
        auto size = static_cast<DWORD>(buffer.size());
        const LONG result = RegQueryValueExA(handle, name, nullptr, &storedType, buffer.data(), &size);
        // A retry needs a larger size than the buffer has, so every pass enlarges the buffer and
        // the loop cannot repeat without progress.
        if (result == ERROR_MORE_DATA && size > buffer.size())
        {
            buffer.resize(size);
            continue;
        }
        if (!Succeeded(result))
            return false;
        buffer.resize(size);
        // The caller's type and data are set only after a successful read and keep their contents
        // on failure.
        type = storedType;
        data = std::move(buffer);
        return true;
    }
}

bool CRegistryKeyView::SetValue(const char* name, std::uint32_t type, const void* data, std::size_t size)
{
    return Succeeded(
        RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)));
}

bool CRegistryKeyView::DeleteValue(const char* name)
{
    return GoneOrSucceeded(RegDeleteValueA(handle, name));
}

bool CRegistryKeyView::DeleteSubtree(const char* path)
{
    // SHDeleteKeyA also removes the subkeys below path, whereas RegDeleteKeyA refuses a key that
    // has any.
    return GoneOrSucceeded(static_cast<LONG>(SHDeleteKeyA(handle, path)));
}

std::vector<std::string> CRegistryKeyView::SubkeyNames() const
{
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index)
    {
        char name[kKeyNameSize];
        // On entry length counts the terminator, on return it does not, so it must be reset for
        // each name.
        DWORD length = sizeof name;
        const LONG result = RegEnumKeyExA(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA)
            continue;
        if (!Succeeded(result))
            return names;
        // The names are gathered in full before the caller acts on them, so keys it then creates
        // or deletes cannot shift the index.
        names.emplace_back(name, length);
    }
}

// Value names may be far longer than key names: the key tells how long its
// longest one is.
std::vector<std::string> CRegistryKeyView::ValueNames() const
{
    std::vector<std::string> names;
    DWORD longest = 0;
    if (!Succeeded(RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    &longest, nullptr, nullptr, nullptr)))
        return names;
    // The reported length leaves out the terminator, hence the extra character: a longest name of
    // 300 needs 301.
    std::vector<char> name(longest + 1);
    for (DWORD index = 0;; ++index)
    {
        auto length = static_cast<DWORD>(name.size());
        if (!Succeeded(
                RegEnumValueA(handle, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr)))
            return names;
        names.emplace_back(name.data(), length);
    }
}
