// The settings store on the Windows registry.
#ifndef QUORBINET_SETTINGS_REGISTRYSTORE_H
#define QUORBINET_SETTINGS_REGISTRYSTORE_H

#include "settings/SettingsStore.h"

#include <memory>

#include <windows.h>

// The key at path below root, opened as OpenKey opens it (with create, every
// missing key of the path is created); null when it cannot be opened.
std::unique_ptr<CSettingsKey> OpenRegistryKey(HKEY root, const char* path, bool create);

// A key handle that stays the caller's, seen as a CSettingsKey; the handle
// must stay open while the view is used.
class CRegistryKeyView : public CSettingsKey
{
  public:
    explicit CRegistryKeyView(HKEY key) : handle(key) {}

    std::unique_ptr<CSettingsKey> OpenSubkey(const char* path, bool create) override;
    bool QueryValue(const char* name, std::uint32_t& type, std::vector<unsigned char>& data) const override;
    bool SetValue(const char* name, std::uint32_t type, const void* data, std::size_t size) override;
    bool DeleteValue(const char* name) override;
    bool DeleteSubtree(const char* path) override;
    std::vector<std::string> SubkeyNames() const override;
    std::vector<std::string> ValueNames() const override;

  protected:
    HKEY handle;
};

#endif
