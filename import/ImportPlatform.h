// What the importers need of the machine they run on: the registry of the
// other mail programs, the dial-up phone book, private-profile files and the
// few questions they ask. The Windows build answers from the system; tests
// answer from stores in memory and files of their own.
#ifndef QUORBINET_IMPORT_IMPORTPLATFORM_H
#define QUORBINET_IMPORT_IMPORTPLATFORM_H

#include "base/OwnerWindow.h"
#include "settings/SettingsStore.h"

#include <cstddef>
#include <memory>

enum RegistryRoot
{
    CurrentUserRoot,  // HKEY_CURRENT_USER
    LocalMachineRoot, // HKEY_LOCAL_MACHINE
};

// What the dial-up component tells of a phone-book entry. The password is a
// secret of the user's: it goes into the account and nowhere else.
struct CDialEntryCredentials
{
    char user[257] = {};
    char password[257] = {};
    char domain[16] = {};
};

class CImportPlatform
{
  public:
    virtual ~CImportPlatform() = default;

    // The existing key at path below root, opened for reading and writing as
    // every key of the program is; null when it does not open. Nothing is
    // ever created.
    virtual std::unique_ptr<CSettingsKey> OpenKey(RegistryRoot root, const char* path) = 0;
    // True on the Windows NT family, false on Windows 95 and 98.
    virtual bool IsWindowsNt() const = 0;
    // Selects entry in the dial-up component and reads its credentials; false
    // when the component is missing or the selection fails.
    virtual bool QueryDialEntry(const char* entry, CDialEntryCredentials& credentials) = 0;
    // The entry of the section of a private-profile file, cut to size - 1
    // bytes; an empty text when the file, section or entry is missing.
    virtual void ReadIniString(const char* path, const char* section, const char* entry, char* buffer,
                               std::size_t size) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(OwnerWindow owner, const char* text, const char* caption) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool Confirm(OwnerWindow owner, const char* text, const char* caption) = 0;
    // The open-file dialog for an ini file; path (size bytes) holds the
    // initial name and receives the choice. False when the user cancelled.
    virtual bool ChooseIniFile(OwnerWindow owner, const char* title, char* path, std::size_t size) = 0;
};

#endif
