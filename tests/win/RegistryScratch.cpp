#include "tests/win/RegistryScratch.h"

#include "app/Application.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

namespace
{

constexpr const char kScratchRoot[] = "Software\\Quorbinet Tests";

// The suite, the test and the process: a parameterised test's "/" would start
// a subkey, so it becomes "_".
std::string ScratchPath()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string path = std::string(kScratchRoot) + "\\" + test->test_suite_name() + "." + test->name() + "." +
                       std::to_string(GetCurrentProcessId());
    for (char& c : path)
        if (c == '/')
            c = '_';
    return path;
}

} // namespace

CScratchKey::CScratchKey() : path(ScratchPath())
{
    SHDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
    RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
}

CScratchKey::~CScratchKey()
{
    RegCloseKey(key);
    SHDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
    // Fails harmlessly while other tests still have their keys there.
    RegDeleteKeyA(HKEY_CURRENT_USER, kScratchRoot);
}

CCurrentTestProfile::CCurrentTestProfile(const std::string& baseName, ProfileStart start)
    : profile(baseName + std::to_string(GetCurrentProcessId()), start)
{
    g_start = ParseCommandLine(profile.Argument().c_str());
}

CCurrentTestProfile::~CCurrentTestProfile()
{
    g_start = ParseCommandLine("");
}
