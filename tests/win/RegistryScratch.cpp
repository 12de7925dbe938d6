/*
 * Gives each test its own place in the registry, named after the test and the process, and sets
 * g_start for tests that need a current profile. Constructors prepare the place and destructors
 * clear it, so the lifetime of the object bounds that of the keys. A tree can also be turned into
 * text, for comparing its state before and after a step.
 */
#include "tests/win/RegistryScratch.h"

#include "app/Application.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <map>

namespace
{

constexpr const char kScratchRoot[] = "Software\\Quorbinet Tests";

// The suite, the test and the process: a parameterised test's "/" would start
// a subkey, so it becomes "_".
std::string ScratchPath()
{
    // There is a current test only while one runs, so a scratch key has to be a local or a fixture
    // member, not a global.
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
    // Clears what an earlier process with the same id may have left behind.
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

std::string DumpRegistryTree(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "";
    // The registry promises no order of enumeration; the map sorts by name.
    std::map<std::string, std::string> lines;
    for (DWORD i = 0;; ++i)
    {
        char name[256];
        DWORD nameSize = sizeof name;
        BYTE data[8192];
        DWORD dataSize = sizeof data;
        DWORD type = REG_NONE;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        // A DWORD LastPropPage of 5 gives "LastPropPage=4:05000000", lowest byte first.
        std::string line = std::string(name) + "=" + std::to_string(type) + ":";
        static const char digits[] = "0123456789abcdef";
        for (DWORD b = 0; b < dataSize; ++b)
        {
            line += digits[data[b] >> 4];
            line += digits[data[b] & 15];
        }
        lines[name] = line;
    }
    char subkey[256];
    for (DWORD i = 0; RegEnumKeyA(key, i, subkey, sizeof subkey) == ERROR_SUCCESS; ++i)
    {
        std::string below = DumpRegistryTree(root, path + "\\" + subkey);
        // The backslash in the map's key keeps a subkey from replacing a value of the same name.
        lines[std::string(subkey) + "\\"] = "[" + std::string(subkey) + "]\n" + below;
    }
    RegCloseKey(key);
    std::string dump;
    for (const auto& line : lines)
        dump += line.second + "\n";
    return dump;
}
