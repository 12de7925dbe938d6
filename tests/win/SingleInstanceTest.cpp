// One running copy per settings profile; a second start hands its command to
// the running copy of its own profile and ends.
#include "tests/driver/ProgramDriver.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

namespace
{

// The process id keeps the profiles of test programs that run at the same time apart: "work" in
// process 1234 becomes "work1234".
std::string UniqueName(const char* base)
{
    return std::string(base) + std::to_string(GetCurrentProcessId());
}

} // namespace

TEST(SingleInstanceTest, CommandWordWithoutRunningCopyIsRefused)
{
    CTestProfile profile(UniqueName("refused"));
    CProgramRun start(profile.Argument() + " CheckNow");
    HWND box = start.WaitForMessageBox("Running copy of Quorbinet not found.");
    ASSERT_NE(box, nullptr);
    // Checked while the box is still up and again after the exit, so a main window that showed
    // only for a moment beside the box would be noticed too.
    EXPECT_EQ(FindWindowA("Quorbinet", profile.WindowTitle().c_str()), nullptr);
    AnswerMessageBox(box);
    // Starts at 1 so that the 0 expected below can only have come from WaitForExit.
    DWORD code = 1;
    ASSERT_TRUE(start.WaitForExit(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(FindWindowA("Quorbinet", profile.WindowTitle().c_str()), nullptr);
}

// Activating opens the options sheet of the running copy.
TEST(SingleInstanceTest, StartWithoutWordActivatesRunningCopy)
{
    CTestProfile profile(UniqueName("activate"));
    CProgramRun running(profile.Argument());
    HWND mainWindow = running.WaitForMainWindow(profile);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_FALSE(IsWindowVisible(mainWindow));

    CProgramRun second(profile.Argument());
    HWND box = second.WaitForMessageBox("Activating previously running copy of Quorbinet.");
    ASSERT_NE(box, nullptr);
    // The box belongs to the second process, yet its owner is the main window of the first.
    EXPECT_EQ(GetWindow(box, GW_OWNER), mainWindow);
    AnswerMessageBox(box);
    DWORD code = 1;
    ASSERT_TRUE(second.WaitForExit(&code));
    EXPECT_EQ(code, 0u);

    HWND sheet = running.WaitForWindow("#32770", "Quorbinet Properties");
    ASSERT_NE(sheet, nullptr);
    // Posted, not sent, so the test does not wait inside the other process. The sheet closes some
    // time later, hence the polling every 20 ms until it is gone or the time is up.
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    for (DWORD waited = 0; waited < kDriverTimeoutMs && IsWindow(sheet); waited += 20)
        Sleep(20);
    EXPECT_FALSE(IsWindow(sheet));

    EXPECT_TRUE(IsWindow(mainWindow));
    EXPECT_TRUE(ExitProgram(running, mainWindow));
}

TEST(SingleInstanceTest, ProfilesRunSideBySide)
{
    CTestProfile work(UniqueName("work"));
    CTestProfile home(UniqueName("home"));
    CProgramRun workRun(work.Argument());
    CProgramRun homeRun(home.Argument());
    HWND workWindow = workRun.WaitForMainWindow(work);
    HWND homeWindow = homeRun.WaitForMainWindow(home);
    ASSERT_NE(workWindow, nullptr);
    ASSERT_NE(homeWindow, nullptr);
    EXPECT_NE(workWindow, homeWindow);
    EXPECT_TRUE(ExitProgram(workRun, workWindow));
    // Ending one copy must leave the other profile's window alone.
    EXPECT_TRUE(IsWindow(homeWindow));
    EXPECT_TRUE(ExitProgram(homeRun, homeWindow));
}

TEST(SingleInstanceTest, CommandReachesOnlyTheCopyOfItsOwnProfile)
{
    CTestProfile work(UniqueName("workcmd"));
    CTestProfile home(UniqueName("homecmd"));
    CProgramRun workRun(work.Argument());
    CProgramRun homeRun(home.Argument());
    HWND workWindow = workRun.WaitForMainWindow(work);
    HWND homeWindow = homeRun.WaitForMainWindow(home);
    ASSERT_NE(workWindow, nullptr);
    ASSERT_NE(homeWindow, nullptr);

    // The order matters: each start has to end before the next begins, so the suspension is handed
    // over before the command that opens the log in which its line is looked for.
    for (const char* word : {" suspend", " viewlog"})
    {
        CProgramRun forward(work.Argument() + word);
        DWORD code = 1;
        ASSERT_TRUE(forward.WaitForExit(&code));
        EXPECT_EQ(code, 0u);
    }

    HWND log = workRun.WaitForWindow("#32770", "Quorbinet Activity Log");
    ASSERT_NE(log, nullptr);
    const std::string lines = WindowText(GetDlgItem(log, 2153));
    EXPECT_NE(lines.find("] Quorbinet suspended.\r\n"), std::string::npos) << lines;
    // The other copy must show no log. The wait is cut to 500 ms because the passing case has to
    // sit it out.
    EXPECT_EQ(homeRun.WaitForWindow("#32770", "Quorbinet Activity Log", 500), nullptr);

    EXPECT_TRUE(ExitProgram(workRun, workWindow));
    EXPECT_TRUE(ExitProgram(homeRun, homeWindow));
}
