// The installer as a user meets it, on a machine of its own (a fresh Wine
// prefix, see run-installer-tests): installed silently for one user or for
// everyone, the installed program started, installed again over a running
// copy, and removed again, keeping or removing the settings.
#include "tests/driver/ProgramDriver.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace
{

const char kSettingsKey[] = "Software\\Velmarine\\Quorbinet 2.0";
const char kMakerKey[] = "Software\\Velmarine";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorbinet";
// The shortcut the General page of Options makes for the copy started without
// a mailbox name.
const char kStartupShortcut[] = "Quorbinet.lnk";
constexpr DWORD kRunTimeoutMs = 60000;
constexpr UINT kDefaultIconId = 1;

std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Where an installation of one kind puts the program, its shortcut and its
// uninstall entry.
struct InstallMode
{
    const char* name;
    const char* option; // of the installer
    HKEY uninstallRoot;
    int programsParentCsidl;
    const char* programsFolder; // below that
    int startMenuCsidl;

    std::string Folder() const { return ShellFolder(programsParentCsidl) + programsFolder + "\\Quorbinet"; }
    std::string Program() const { return Folder() + "\\Quorbinet.exe"; }
    std::string Uninstaller() const { return Folder() + "\\Uninstall.exe"; }
    std::string StartMenuShortcut() const { return ShellFolder(startMenuCsidl) + "\\Quorbinet.lnk"; }
};

void PrintTo(const InstallMode& mode, std::ostream* out)
{
    *out << mode.name;
}

const InstallMode kPerUser{
    "PerUser", "", HKEY_CURRENT_USER, CSIDL_LOCAL_APPDATA, "\\Programs", CSIDL_PROGRAMS,
};
const InstallMode kAllUsers{
    "AllUsers", "/ALLUSERS", HKEY_LOCAL_MACHINE, CSIDL_PROGRAM_FILES, "", CSIDL_COMMON_PROGRAMS,
};

std::string StartupShortcut()
{
    return ShellFolder(CSIDL_STARTUP) + "\\" + kStartupShortcut;
}

// The one the General page makes for the copy started with mailbox=work.
std::string ProfileStartupShortcut()
{
    return ShellFolder(CSIDL_STARTUP) + "\\Quorbinet-work.lnk";
}

std::string SetupPath()
{
    const char* path = std::getenv("QUORBINET_SETUP");
    return path != nullptr ? path : "";
}

// A file of the program's folder as the build made it, beside this test.
std::string BuiltFile(const char* name)
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    PathRemoveFileSpecA(path);
    return std::string(path) + "\\" + name;
}

std::string BuiltProgram()
{
    return BuiltFile("Quorbinet.exe");
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

// Runs the command line to the end of every process it starts, and returns the
// exit code of the first one, or a negative number when it did not end in
// time. The uninstaller runs from a copy of itself in the temporary folder,
// so that it can remove its own file; a job holds both.
long RunToEnd(const std::string& commandLine)
{
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (job == nullptr || !CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                          nullptr, nullptr, &startup, &process))
        return -1;
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    long result = -2;
    for (DWORD waited = 0; waited < kRunTimeoutMs; waited += 50)
    {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
        QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                  nullptr);
        if (accounting.ActiveProcesses == 0)
        {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            result = static_cast<long>(code);
            break;
        }
        Sleep(50);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(job);
    return result;
}

long RunSetup(const std::string& options)
{
    return RunToEnd("\"" + SetupPath() + "\" /S " + options);
}

long RunUninstaller(const InstallMode& mode, const std::string& options)
{
    return RunToEnd("\"" + mode.Uninstaller() + "\" /S " + options);
}

struct Shortcut
{
    std::string target;
    std::string arguments;
    std::string description;
};

// A shell link object and its file.
class CShellLink
{
  public:
    CShellLink()
    {
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                       reinterpret_cast<void**>(&link))))
            link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    }
    ~CShellLink()
    {
        if (file != nullptr)
            file->Release();
        if (link != nullptr)
            link->Release();
    }
    CShellLink(const CShellLink&) = delete;
    CShellLink& operator=(const CShellLink&) = delete;

    bool Load(const std::string& path)
    {
        return file != nullptr && SUCCEEDED(file->Load(Wide(path).c_str(), STGM_READ));
    }
    bool Save(const std::string& path)
    {
        return file != nullptr && SUCCEEDED(file->Save(Wide(path).c_str(), TRUE));
    }

    IShellLinkA* link = nullptr;

  private:
    static std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

    IPersistFile* file = nullptr;
};

// False when there is no shortcut at path.
bool ReadShortcut(const std::string& path, Shortcut& shortcut)
{
    CShellLink shellLink;
    if (!shellLink.Load(path))
        return false;
    char text[MAX_PATH] = "";
    if (SUCCEEDED(shellLink.link->GetPath(text, sizeof text, nullptr, 0)))
        shortcut.target = text;
    if (SUCCEEDED(shellLink.link->GetArguments(text, sizeof text)))
        shortcut.arguments = text;
    if (SUCCEEDED(shellLink.link->GetDescription(text, sizeof text)))
        shortcut.description = text;
    return true;
}

bool WriteShortcut(const std::string& path, const Shortcut& shortcut)
{
    CShellLink shellLink;
    return shellLink.link != nullptr && SUCCEEDED(shellLink.link->SetPath(shortcut.target.c_str())) &&
           SUCCEEDED(shellLink.link->SetArguments(shortcut.arguments.c_str())) &&
           SUCCEEDED(shellLink.link->SetDescription(shortcut.description.c_str())) && shellLink.Save(path);
}

bool KeyExists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Empty when the value is missing.
std::string RegistryText(HKEY root, const char* path, const char* name)
{
    char text[MAX_PATH] = "";
    DWORD size = sizeof text;
    if (SHGetValueA(root, path, name, nullptr, text, &size) != ERROR_SUCCESS)
        return "";
    return text;
}

// An entry of a file's version resource, in its first language and code page.
std::string VersionEntry(const std::string& file, const char* name)
{
    DWORD unused = 0;
    std::vector<char> info(GetFileVersionInfoSizeA(file.c_str(), &unused));
    if (info.empty() || !GetFileVersionInfoA(file.c_str(), 0, info.size(), info.data()))
        return "";
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &length) ||
        length < 2 * sizeof(WORD))
        return "";
    const WORD* translation = static_cast<const WORD*>(value);
    char path[128];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
    if (!VerQueryValueA(info.data(), path, &value, &length) || length == 0)
        return "";
    return static_cast<const char*>(value);
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Settings the program never writes, so that only the installer could change
// them: a value of the settings without a mailbox name and a profile's key.
const char kProfileKey[] = "Software\\Velmarine\\Quorbinet 2.0\\work";

void WriteSettings()
{
    const DWORD one = 1;
    SHSetValueA(HKEY_CURRENT_USER, kSettingsKey, "LockMailboxSetup", REG_DWORD, &one, sizeof one);
    SHSetValueA(HKEY_CURRENT_USER, kProfileKey, "LockMailboxSetup", REG_DWORD, &one, sizeof one);
}

bool SettingsKept()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    return SHGetValueA(HKEY_CURRENT_USER, kSettingsKey, "LockMailboxSetup", nullptr, &value, &size) ==
               ERROR_SUCCESS &&
           value == 1 && KeyExists(HKEY_CURRENT_USER, kProfileKey);
}

// A copy of the installed program, running until it is asked to exit. It
// finds an account, so that no first start's set-up waits for the user.
class CRunningCopy
{
  public:
    explicit CRunningCopy(const InstallMode& mode) : run("", mode.Program().c_str())
    {
        mainWindow = run.WaitForWindow("Quorbinet", "Quorbinet");
    }

    const bool seeded = SeedTestAccount(kSettingsKey);
    CProgramRun run;
    HWND mainWindow = nullptr;
};

class InstallerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(FileExists(SetupPath())) << "QUORBINET_SETUP names the installer: " << SetupPath();
        CoInitialize(nullptr);
    }

    // Each case starts from a machine without Quorbinet, whatever the
    // installer left behind.
    void TearDown() override
    {
        for (const InstallMode* mode : {&kPerUser, &kAllUsers})
        {
            DeleteFileA(mode->Program().c_str());
            DeleteFileA(mode->Uninstaller().c_str());
            RemoveDirectoryA(mode->Folder().c_str());
            DeleteFileA(mode->StartMenuShortcut().c_str());
            SHDeleteKeyA(mode->uninstallRoot, kUninstallKey);
        }
        DeleteFileA(StartupShortcut().c_str());
        DeleteFileA(ProfileStartupShortcut().c_str());
        SHDeleteKeyA(HKEY_CURRENT_USER, kMakerKey);
        CoUninitialize();
    }
};

class InstallModeTest : public InstallerTest, public ::testing::WithParamInterface<InstallMode>
{
};

} // namespace

TEST_P(InstallModeTest, SilentInstallPlacesTheProgramItsShortcutAndItsUninstallEntry)
{
    const InstallMode& mode = GetParam();
    ASSERT_EQ(RunSetup(mode.option), 0);

    ASSERT_TRUE(FileExists(mode.Program())) << mode.Program();
    EXPECT_TRUE(FileBytes(mode.Program()) == FileBytes(BuiltProgram())) << "the program the build made";
    for (const char* component : {"KvRas.dll", "KvRas.manifest"})
    {
        const std::string installed = mode.Folder() + "\\" + component;
        EXPECT_TRUE(FileExists(installed) && FileBytes(installed) == FileBytes(BuiltFile(component)))
            << component;
    }
    EXPECT_TRUE(FileExists(mode.Uninstaller()));

    Shortcut startMenu;
    ASSERT_TRUE(ReadShortcut(mode.StartMenuShortcut(), startMenu)) << mode.StartMenuShortcut();
    EXPECT_EQ(startMenu.target, mode.Program());
    Shortcut startup;
    EXPECT_FALSE(ReadShortcut(StartupShortcut(), startup)) << "starting with Windows is a choice";

    // The entry of Add or Remove Programs, named from the program's version
    // resource, as the installer's own version resource is.
    const HKEY root = mode.uninstallRoot;
    EXPECT_EQ(RegistryText(root, kUninstallKey, "DisplayName"), VersionEntry(mode.Program(), "ProductName"));
    EXPECT_EQ(RegistryText(root, kUninstallKey, "DisplayVersion"),
              VersionEntry(mode.Program(), "ProductVersion"));
    EXPECT_EQ(RegistryText(root, kUninstallKey, "Publisher"), "Velmarine, Inc.");
    EXPECT_EQ(RegistryText(root, kUninstallKey, "InstallLocation"), mode.Folder());
    EXPECT_EQ(RegistryText(root, kUninstallKey, "UninstallString"), Quoted(mode.Uninstaller()));
    const HKEY otherRoot = root == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    EXPECT_FALSE(KeyExists(otherRoot, kUninstallKey));
    for (const char* entry : {"ProductName", "ProductVersion", "CompanyName", "LegalCopyright"})
        EXPECT_EQ(VersionEntry(SetupPath(), entry), VersionEntry(mode.Program(), entry)) << entry;
}

INSTANTIATE_TEST_SUITE_P(Modes, InstallModeTest, ::testing::Values(kPerUser, kAllUsers),
                         [](const ::testing::TestParamInfo<InstallMode>& tested)
                         { return tested.param.name; });

TEST_F(InstallerTest, StartingWithWindowsMakesTheShortcutOfTheGeneralPage)
{
    ASSERT_EQ(RunSetup("/STARTUP"), 0);

    Shortcut startup;
    ASSERT_TRUE(ReadShortcut(StartupShortcut(), startup)) << StartupShortcut();
    EXPECT_EQ(startup.target, kPerUser.Program());
    EXPECT_EQ(startup.arguments, "");
    EXPECT_EQ(startup.description, "Quorbinet");
}

TEST_F(InstallerTest, InstalledProgramStartsAndShowsItsIcon)
{
    ASSERT_EQ(RunSetup(""), 0);

    CRunningCopy copy(kPerUser);
    ASSERT_NE(copy.mainWindow, nullptr);
    EXPECT_TRUE(WaitForTrayIcon(copy.mainWindow, kDefaultIconId, true));
    EXPECT_TRUE(ExitProgram(copy.run, copy.mainWindow));
}

TEST_F(InstallerTest, InstallingAgainOverARunningCopyClosesItAndKeepsTheSettings)
{
    ASSERT_EQ(RunSetup("/STARTUP"), 0);
    WriteSettings();
    CRunningCopy copy(kPerUser);
    ASSERT_NE(copy.mainWindow, nullptr);

    ASSERT_EQ(RunSetup(""), 0);

    DWORD code = 1;
    EXPECT_TRUE(copy.run.WaitForExit(&code, 0)) << "the copy was asked to exit before its file was replaced";
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(SettingsKept());
    EXPECT_TRUE(FileBytes(kPerUser.Program()) == FileBytes(BuiltProgram()));
    Shortcut startup;
    EXPECT_TRUE(ReadShortcut(StartupShortcut(), startup)) << "an upgrade keeps starting with Windows";
}

namespace
{

struct UninstallCase
{
    const char* name;
    const InstallMode* mode;
    const char* options; // of the uninstaller
    bool settingsKept;
};

void PrintTo(const UninstallCase& test, std::ostream* out)
{
    *out << test.name;
}

class UninstallTest : public InstallerTest, public ::testing::WithParamInterface<UninstallCase>
{
};

} // namespace

// A copy runs while the uninstaller works, as it does when it starts with
// Windows: it saves its accounts when it ends, which must not bring back the
// settings that were removed.
TEST_P(UninstallTest, SilentUninstallRemovesFilesAndShortcutsAndKeepsTheSettingsAsAsked)
{
    const UninstallCase& test = GetParam();
    const InstallMode& mode = *test.mode;
    ASSERT_EQ(RunSetup(std::string(mode.option) + " /STARTUP"), 0);
    WriteSettings();
    ASSERT_TRUE(WriteShortcut(ProfileStartupShortcut(), {mode.Program(), "mailbox=work", "Quorbinet-work"}));
    CRunningCopy copy(mode);
    ASSERT_NE(copy.mainWindow, nullptr);

    ASSERT_EQ(RunUninstaller(mode, test.options), 0);

    DWORD code = 1;
    EXPECT_TRUE(copy.run.WaitForExit(&code, 0));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(FileExists(mode.Folder())) << mode.Folder();
    EXPECT_FALSE(FileExists(mode.StartMenuShortcut()));
    EXPECT_FALSE(FileExists(StartupShortcut()));
    EXPECT_FALSE(FileExists(ProfileStartupShortcut())) << "it would start a program that is gone";
    EXPECT_FALSE(KeyExists(mode.uninstallRoot, kUninstallKey));
    if (test.settingsKept)
    {
        EXPECT_TRUE(SettingsKept());
    }
    else
    {
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMakerKey)) << "nothing else was kept there";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UninstallTest,
                         ::testing::Values(UninstallCase{"PerUserKeepsByDefault", &kPerUser, "", true},
                                           UninstallCase{"PerUserRemovesWhenAsked", &kPerUser,
                                                         "/REMOVESETTINGS", false},
                                           UninstallCase{"AllUsersKeepsByDefault", &kAllUsers, "", true}),
                         [](const ::testing::TestParamInfo<UninstallCase>& tested)
                         { return tested.param.name; });
