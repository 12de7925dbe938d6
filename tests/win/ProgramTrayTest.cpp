// The real program in the notification area: a start with a profile that
// holds no icon shows its default icon there, and exit takes it away.
#include "tests/driver/ProgramDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The program's first icon; ids are given out from 1 at every start.
constexpr UINT kDefaultIconId = 1;

} // namespace

TEST(ProgramTrayTest, StartWithoutIconsShowsTheDefaultIconUntilExit)
{
    CTestProfile profile("tray" + std::to_string(GetCurrentProcessId()));
    CProgramRun run(profile.Argument());
    HWND mainWindow = run.WaitForMainWindow(profile);
    ASSERT_NE(mainWindow, nullptr);

    EXPECT_TRUE(WaitForTrayIcon(mainWindow, kDefaultIconId, true));
    EXPECT_FALSE(ShellHoldsIcon(mainWindow, kDefaultIconId + 1)) << "only the one default icon";

    ASSERT_TRUE(ExitProgram(run, mainWindow));
    EXPECT_TRUE(WaitForTrayIcon(mainWindow, kDefaultIconId, false));
}
