// Places in the registry of the running test's own, so that tests running
// side by side never meet, and nothing of a test stays behind.
#ifndef QUORBINET_TESTS_WIN_REGISTRYSCRATCH_H
#define QUORBINET_TESTS_WIN_REGISTRYSCRATCH_H

#include "tests/driver/ProgramDriver.h"

#include <windows.h>

#include <string>

// A key of the running test's own under HKEY_CURRENT_USER, deleted with all
// below it when the test ends.
class CScratchKey
{
  public:
    CScratchKey();
    CScratchKey(const CScratchKey&) = delete;
    CScratchKey& operator=(const CScratchKey&) = delete;
    ~CScratchKey();

    HKEY key = nullptr;
    std::string path;
};

// A settings profile of the test's own, named baseName and the process id,
// made the current one as a start with its mailbox= makes it. Its key is
// deleted at both ends, and afterwards g_start is that of a start without
// arguments.
class CCurrentTestProfile
{
  public:
    explicit CCurrentTestProfile(const std::string& baseName, ProfileStart start = ProfileStart::Empty);
    CCurrentTestProfile(const CCurrentTestProfile&) = delete;
    CCurrentTestProfile& operator=(const CCurrentTestProfile&) = delete;
    ~CCurrentTestProfile();

    std::string SettingsKey() const { return profile.SettingsKey(); }

  private:
    CTestProfile profile;
};

// Every value at path of root and below it, as lines "name=type:hex", each
// subkey's after its "[name]", in a fixed order: two dumps are equal exactly
// when the trees are.
std::string DumpRegistryTree(HKEY root, const std::string& path);

#endif
