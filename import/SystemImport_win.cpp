#include "import/SystemImport.h"

#include "accounts/DialComponent.h"
#include "base/WindowHelpers.h"
#include "settings/RegistryStore.h"

#include <windows.h>

namespace
{

// Another program's key, opened for reading only: its settings are never
// written, and a user without administrator rights may read HKEY_LOCAL_MACHINE
// but not write it.
class CReadOnlyKey : public CRegistryKeyView
{
  public:
    explicit CReadOnlyKey(HKEY key) : CRegistryKeyView(key) {}
    CReadOnlyKey(const CReadOnlyKey&) = delete;
    CReadOnlyKey& operator=(const CReadOnlyKey&) = delete;
    ~CReadOnlyKey() override { RegCloseKey(handle); }
};

class CSystemImportPlatform : public CImportPlatform
{
  public:
    std::unique_ptr<CSettingsKey> OpenKey(RegistryRoot root, const char* path) override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root == CurrentUserRoot ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, path, 0, KEY_READ,
                          &key) != ERROR_SUCCESS)
            return nullptr;
        return std::make_unique<CReadOnlyKey>(key);
    }

    bool IsWindowsNt() const override { return (GetVersion() & 0x80000000) == 0; }

    bool QueryDialEntry(const char* entry, CDialEntryCredentials& credentials) override
    {
        IKvRas* ras = DialComponent();
        if (ras == nullptr || FAILED(ras->SetEntry(entry, "", "", "")))
            return false;
        if (FAILED(ras->GetUser(credentials.user, sizeof credentials.user - 1)))
            credentials.user[0] = '\0';
        if (FAILED(ras->GetPassword(credentials.password, sizeof credentials.password - 1)))
            credentials.password[0] = '\0';
        if (FAILED(ras->GetDomain(credentials.domain, sizeof credentials.domain - 1)))
            credentials.domain[0] = '\0';
        return true;
    }

    void ReadIniString(const char* path, const char* section, const char* entry, char* buffer,
                       std::size_t size) override
    {
        GetPrivateProfileStringA(section, entry, "", buffer, static_cast<DWORD>(size), path);
    }

    void ShowMessage(OwnerWindow owner, const char* text, const char* caption) override
    {
        MessageBoxA(owner, text, caption, MB_OK);
    }

    bool Confirm(OwnerWindow owner, const char* text, const char* caption) override
    {
        return MessageBoxA(owner, text, caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    }

    bool ChooseIniFile(OwnerWindow owner, const char* title, char* path, std::size_t size) override
    {
        static const char kFilter[] = "Initialization Files\0*.ini\0";
        char chosen[MAX_PATH] = {};
        lstrcpynA(chosen, path, sizeof chosen);
        if (!ChooseFile(owner, title, chosen, kFilter))
            return false;
        lstrcpynA(path, chosen, static_cast<int>(size));
        return true;
    }
};

} // namespace

CImportPlatform& SystemImportPlatform()
{
    static CSystemImportPlatform platform;
    return platform;
}

CMailProgramSettings& SystemMailProgramSettings()
{
    static CImportingSettings settings(SystemImportPlatform());
    return settings;
}
