// The real program in the notification area: a first start with an empty
// profile shows its default icon there, and exit takes it away.
#include "tests/driver/ProgramDriver.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>

namespace
{

// The program's first icon; ids are given out from 1 at every start.
constexpr UINT kDefaultIconId = 1;

// Whether the shell holds the icon: it changes only an icon it has. The
// change carries no flags, so the icon stays as it is.
bool ShellHoldsIcon(HWND owner, UINT id)
{
    NOTIFYICONDATAA record{};
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = owner;
    record.uID = id;
    return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
}

bool WaitForShell(HWND owner, UINT id, bool held)
{
    for (DWORD waited = 0; waited < kDriverTimeoutMs; waited += 50)
    {
        if (ShellHoldsIcon(owner, id) == held)
            return true;
        Sleep(50);
    }
    return false;
}

} // namespace

TEST(ProgramTrayTest, FirstStartShowsTheDefaultIconUntilExit)
{
    CTestProfile profile("tray" + std::to_string(GetCurrentProcessId()));
    CProgramRun run(profile.Argument());
    HWND mainWindow = run.WaitForMainWindow(profile);
    ASSERT_NE(mainWindow, nullptr);

    EXPECT_TRUE(WaitForShell(mainWindow, kDefaultIconId, true));
    EXPECT_FALSE(ShellHoldsIcon(mainWindow, kDefaultIconId + 1)) << "only the one default icon";

    ASSERT_TRUE(ExitProgram(run, mainWindow));
    EXPECT_TRUE(WaitForShell(mainWindow, kDefaultIconId, false));
}
