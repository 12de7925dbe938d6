#include "base/WindowHelpers.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{

RECT Rect(LONG left, LONG top, LONG right, LONG bottom)
{
    return RECT{left, top, right, bottom};
}

} // namespace

struct CentreCase
{
    RECT window;
    RECT reference;
    RECT workArea;
    POINT expected;
};

class CentredPositionTest : public testing::TestWithParam<CentreCase>
{
};

TEST_P(CentredPositionTest, CentresInsideTheWorkArea)
{
    const CentreCase& c = GetParam();
    const POINT at = CentredPosition(c.window, c.reference, c.workArea);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CentredPositionTest,
    testing::Values(
        // 200 x 100 over a 1024 x 768 desktop whose work area ends at 740.
        CentreCase{Rect(0, 0, 200, 100), Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 740), POINT{412, 334}},
        // Taller than the work area: the bottom edge wins, the top sticks out.
        CentreCase{Rect(0, 0, 300, 800), Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 740), POINT{362, -60}},
        // Over a window near the left edge: kept inside on the left.
        CentreCase{Rect(0, 0, 300, 200), Rect(-100, 10, 100, 110), Rect(0, 0, 1024, 740), POINT{0, 0}},
        // Odd differences are truncated toward zero.
        CentreCase{Rect(0, 0, 101, 51), Rect(10, 10, 210, 110), Rect(0, 0, 1024, 740), POINT{59, 34}},
        // Over a window near the right edge: kept inside on the right.
        CentreCase{Rect(0, 0, 200, 100), Rect(900, 600, 1024, 768), Rect(0, 0, 1024, 740), POINT{824, 634}}));

TEST(CentreWindowTest, MovesAWindowOverTheDesktopKeepingItsSize)
{
    HWND window = CreateWindowExA(0, "STATIC", "centred", WS_POPUP, 5, 5, 200, 100, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    RECT workArea;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0));
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);

    CentreWindow(window, GetDesktopWindow());

    RECT rect;
    GetWindowRect(window, &rect);
    const POINT expected = CentredPosition(Rect(0, 0, 200, 100), desktop, workArea);
    EXPECT_EQ(rect.left, expected.x);
    EXPECT_EQ(rect.top, expected.y);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 100);
    DestroyWindow(window);
}

TEST(FileExistsTest, TellsFilesFromMissingPaths)
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists("C:\\no such folder\\no such file.txt"));
}

namespace
{

// Answers the first dialog titled title that this process shows, from another
// thread, as a user would: the modal dialog blocks the test's own thread.
// Each test gives its dialog a title of its own, since FindWindow sees the
// dialogs of every process.
class CDialogAnswerer
{
  public:
    CDialogAnswerer(const char* dialogTitle, WORD button)
        : title(dialogTitle), command(button), thread([this] { Answer(); })
    {
    }
    ~CDialogAnswerer() { thread.join(); }

    bool Answered() const { return answered; }

  private:
    void Answer()
    {
        for (int tries = 0; tries < 500 && !answered; ++tries)
        {
            HWND dialog = FindWindowA("#32770", title);
            DWORD owner = 0;
            GetWindowThreadProcessId(dialog, &owner);
            // Tests run side by side: answer only this process's dialog.
            if (dialog != nullptr && owner == GetCurrentProcessId())
            {
                PostMessageA(dialog, WM_COMMAND, command, 0);
                answered = true;
            }
            Sleep(20);
        }
    }

    const char* title;
    WORD command;
    std::atomic<bool> answered{false};
    std::thread thread;
};

} // namespace

TEST(ChooseFileTest, CancelLeavesThePathAsItWas)
{
    char path[256] = "C:\\before.txt";
    BOOL chosen = TRUE;
    {
        CDialogAnswerer answerer("Pick a program", IDCANCEL);
        chosen = ChooseFile(nullptr, "Pick a program", path, "Programs\0*.exe\0");
    }
    EXPECT_FALSE(chosen);
    EXPECT_STREQ(path, "C:\\before.txt");
}

TEST(ChooseFileTest, OkTakesTheFileNamedInTheDialog)
{
    char path[256];
    GetModuleFileNameA(nullptr, path, sizeof path);
    const std::string program = path;
    BOOL chosen = FALSE;
    {
        CDialogAnswerer answerer("Pick this program", IDOK);
        chosen = ChooseFile(nullptr, "Pick this program", path, "Programs\0*.exe\0All Files\0*.*\0");
    }
    EXPECT_TRUE(chosen);
    EXPECT_EQ(lstrcmpiA(path, program.c_str()), 0) << path;
}

TEST(ChooseFolderTest, CancelChoosesNothing)
{
    char path[MAX_PATH] = "unchanged";
    BOOL chosen = TRUE;
    {
        CDialogAnswerer answerer("Browse for Folder", IDCANCEL);
        chosen = ChooseFolder(nullptr, path);
    }
    EXPECT_FALSE(chosen);
}

TEST(LoadFilterTest, TurnsTheStringTableTextIntoAFilterList)
{
    char buffer[512];
    const char* filter = LoadFilter(IDS_FILTER_PROGRAMS, buffer, sizeof buffer);
    const char* expected[] = {"Programs", "*.exe;*.com;*.bat;*.cmd", "All Files", "*.*"};
    for (const char* part : expected)
    {
        EXPECT_STREQ(filter, part);
        filter += lstrlenA(filter) + 1;
    }
    EXPECT_EQ(*filter, '\0') << "the list ends with a second zero";
}
