// The machine as the importers see it, made up by a test: the two registry
// roots in memory, the platform family, the dial-up phone book, and the
// answers of the user. Ini files are real files, which it reads as the
// system's private-profile reader would.
#ifndef QUORBINET_TESTS_CORE_FAKEIMPORTPLATFORM_H
#define QUORBINET_TESTS_CORE_FAKEIMPORTPLATFORM_H

#include "import/ImportPlatform.h"
#include "settings/MemoryStore.h"

#include <map>
#include <string>
#include <vector>

class CFakeImportPlatform : public CImportPlatform
{
  public:
    std::unique_ptr<CSettingsKey> OpenKey(RegistryRoot root, const char* path) override;
    bool IsWindowsNt() const override { return windowsNt; }
    bool QueryDialEntry(const char* entry, CDialEntryCredentials& credentials) override;
    void ReadIniString(const char* path, const char* section, const char* entry, char* buffer,
                       std::size_t size) override;
    void ShowMessage(OwnerWindow owner, const char* text, const char* caption) override;
    bool Confirm(OwnerWindow owner, const char* text, const char* caption) override;
    bool ChooseIniFile(OwnerWindow owner, const char* title, char* path, std::size_t size) override;

    // Sets a text value of the key at path below root, creating the key.
    void SetText(RegistryRoot root, const char* path, const char* name, const char* text);
    void SetDword(RegistryRoot root, const char* path, const char* name, std::uint32_t value);
    void CreateKey(RegistryRoot root, const char* path);

    CMemoryStore currentUser;
    CMemoryStore localMachine;
    bool windowsNt = true;
    // The dial-up component's phone book; without it, the component is missing.
    bool dialComponent = true;
    std::map<std::string, CDialEntryCredentials> phoneBook;
    bool confirmAnswer = true;
    // What the file dialog picks; empty: the user cancels.
    std::string chosenFile;
    // Every message box and question, as "caption: text", and the titles of
    // the file dialogs.
    std::vector<std::string> shown;
};

// A file in the test's temporary folder holding text, with the folders of its
// path that are missing; returns its path.
std::string WriteTestFile(const std::string& name, const std::string& text);

#endif
