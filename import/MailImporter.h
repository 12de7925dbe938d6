// The importers: each fills a freshly created account from the settings of
// one installed mail program. Everything they read belongs to another
// program and may hold anything, so every text is cut to the width of the
// field it fills and a value of the wrong shape counts as missing.
#ifndef QUORBINET_IMPORT_MAILIMPORTER_H
#define QUORBINET_IMPORT_MAILIMPORTER_H

#include "accounts/MailAccount.h"
#include "base/OwnerWindow.h"
#include "import/ImportPlatform.h"

#include <cstddef>
#include <string>

class CMapiAccount;
class CServerSettings;

// Caption of the importers' message boxes.
constexpr char kSetDefaultsCaption[] = "Set Defaults";

// Made for one account, runs Import once and is destroyed.
class CMailImporter
{
  public:
    CMailImporter(CImportPlatform& host, OwnerWindow ownerWindow, CMailAccount& target)
        : platform(host), owner(ownerWindow), account(target)
    {
    }
    CMailImporter(const CMailImporter&) = delete;
    CMailImporter& operator=(const CMailImporter&) = delete;
    virtual ~CMailImporter() = default;

    virtual void Import() = 0;
    // Fills the dial settings from the connection named name, or with a null
    // name from the system's default connection (Windows 95 and 98 only).
    virtual void DetectDefaultConnection(CDialSettings& dial, const char* name);

  protected:
    // path (size bytes) names the ini file, or is replaced by the one the
    // user picks after message; false when the user cancelled.
    bool LocateIniFile(char* path, std::size_t size, const char* message, const char* title);
    // The default value of the command key at path below root,
    // split into the program and its parameters; false when there is none.
    bool TakeCommandOf(RegistryRoot root, const char* path);

    CImportPlatform& platform;
    OwnerWindow owner;
    CMailAccount& account;
};

// A command line (its first 259 characters) into the account's MailPath and
// MailProgramParams. A program path in double quotes keeps its blanks;
// without quotes the path ends at the first blank. A command that is all path
// leaves MailProgramParams as it was.
void SplitCommandLine(const char* command, CMailAccount& account);

// A text value of the key at path below root, cut to size - 1 bytes; false,
// leaving buffer as it was, when the key or the value is missing.
bool ReadImportedText(CImportPlatform& platform, RegistryRoot root, const char* path, const char* name,
                      char* buffer, std::size_t size);
bool ReadImportedText(const CSettingsKey& key, const char* name, char* buffer, std::size_t size);
template <std::size_t N> bool ReadImportedText(const CSettingsKey& key, const char* name, char (&field)[N])
{
    return ReadImportedText(key, name, field, N);
}

// The value of the preference key set in line, the text between the second
// and third double quotes after the key's first occurrence; false when the
// line has no such value.
bool ReadPrefValue(const char* line, const char* key, std::string& value);

// The path of the ini file that ends a command line: white space at the end
// removed, quotes dropped, the last word outside quotes.
std::string LastCommandWord(const char* command);

#endif
