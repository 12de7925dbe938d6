// What the run command learns and does through run_control: whether a start
// would run a new copy, hand its command over or be refused, and ending the
// running copies as "E&xit" does, so that they save what they save at exit.
#include "tests/driver/ProgramDriver.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>

namespace
{

constexpr char kRunControl[] = "run_control.exe";
constexpr DWORD kKilledExitCode = 1;

std::string UniqueName(const char* base)
{
    return std::string(base) + std::to_string(GetCurrentProcessId());
}

// The exit code of run_control with those arguments, or -1 when it did not end.
long long RunControl(const std::string& arguments)
{
    CProgramRun run(arguments, kRunControl);
    DWORD code = 0;
    return run.WaitForExit(&code) ? static_cast<long long>(code) : -1;
}

bool HasValue(const std::string& keyPath, const char* name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const bool found = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

} // namespace

TEST(RunControlTest, OutcomeTellsWhatAStartWouldDo)
{
    CTestProfile profile(UniqueName("outcome"));
    CTestProfile other(UniqueName("outcomeother"));
    const long long newCopy = 0, handedOver = 10, activates = 11, refused = 12;
    EXPECT_EQ(RunControl("outcome " + profile.Argument()), newCopy);
    EXPECT_EQ(RunControl("outcome " + profile.Argument() + " CheckNow"), refused);

    CProgramRun running(profile.Argument());
    HWND mainWindow = running.WaitForMainWindow(profile);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_EQ(RunControl("outcome " + profile.Argument() + " viewlog"), handedOver);
    EXPECT_EQ(RunControl("outcome " + profile.Argument()), activates);
    EXPECT_EQ(RunControl("outcome " + other.Argument() + " checknow"), refused)
        << "another profile's copy takes no command";
    EXPECT_EQ(RunControl("outcome " + other.Argument()), newCopy);

    EXPECT_TRUE(ExitProgram(running, mainWindow));
}

// The account list is saved only at exit: a copy that is killed instead
// loses it.
TEST(RunControlTest, ExitAsksTheCopyToExitSoThatItSavesItsAccounts)
{
    CTestProfile profile(UniqueName("exit"));
    CProgramRun running(profile.Argument());
    ASSERT_NE(running.WaitForMainWindow(profile), nullptr);
    const std::string accounts = profile.SettingsKey() + "\\Accounts";
    SHDeleteKeyA(HKEY_CURRENT_USER, accounts.c_str());

    EXPECT_EQ(RunControl("exit 15 \"" + profile.WindowTitle() + "\""), 0);

    DWORD code = kKilledExitCode;
    ASSERT_TRUE(running.WaitForExit(&code, 0));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(HasValue(accounts, "Count"));
}

TEST(RunControlTest, ExitOfOneTitleLeavesTheOtherCopiesRunning)
{
    CTestProfile leaving(UniqueName("leaving"));
    CTestProfile staying(UniqueName("staying"));
    CProgramRun leavingRun(leaving.Argument());
    CProgramRun stayingRun(staying.Argument());
    ASSERT_NE(leavingRun.WaitForMainWindow(leaving), nullptr);
    HWND stayingWindow = stayingRun.WaitForMainWindow(staying);
    ASSERT_NE(stayingWindow, nullptr);

    EXPECT_EQ(RunControl("exit 15 \"" + leaving.WindowTitle() + "\""), 0);

    DWORD code = 1;
    EXPECT_TRUE(leavingRun.WaitForExit(&code, 0));
    EXPECT_TRUE(IsWindow(stayingWindow));
    EXPECT_TRUE(ExitProgram(stayingRun, stayingWindow));
}

TEST(RunControlTest, ExitEndsACopyThatDoesNotExitInTime)
{
    CTestProfile profile(UniqueName("unresponsive"));
    CProgramRun stuck(profile.WindowTitle(), "unresponsive_copy_stub.exe");
    ASSERT_NE(stuck.WaitForMainWindow(profile), nullptr);

    EXPECT_EQ(RunControl("exit 1 \"" + profile.WindowTitle() + "\""), 1);

    DWORD code = 0;
    ASSERT_TRUE(stuck.WaitForExit(&code, 0));
    EXPECT_EQ(code, kKilledExitCode);
}
