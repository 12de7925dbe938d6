#include "app/AboutBox.h"
#include "app/Application.h"
#include "resources/resource.h"
#include "tests/win/HelpRecorder.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <atomic>
#include <string>
#include <thread>

struct VersionCase
{
    DWORD version;
    const char* text;
};

class WindowsVersionTextTest : public testing::TestWithParam<VersionCase>
{
};

TEST_P(WindowsVersionTextTest, NamesTheWindowsOfTheVersionNumber)
{
    EXPECT_EQ(WindowsVersionText(GetParam().version), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Versions, WindowsVersionTextTest,
                         testing::Values(VersionCase{0x05650004, "Microsoft Windows NT 4.0 (Build: 1381)"},
                                         VersionCase{0x0A280106, "Microsoft Windows NT 6.1 (Build: 2600)"},
                                         VersionCase{0xC0000A04, "Microsoft Windows 95 4.10"},
                                         VersionCase{0x80010B03, "Microsoft Win32s 3.11 (Build: 1)"}));

namespace
{

std::string ControlText(HWND page, int control)
{
    char text[256] = "";
    GetDlgItemTextA(page, control, text, sizeof text);
    return text;
}

// The About sheet of this process once its page is filled, or false.
bool FilledAboutPage(HWND& sheet, HWND& page)
{
    sheet = FindWindowA("#32770", "Quorbinet");
    DWORD owner = 0;
    GetWindowThreadProcessId(sheet, &owner);
    if (sheet == nullptr || owner != GetCurrentProcessId())
        return false;
    page = PropSheet_GetCurrentPageHwnd(sheet);
    return page != nullptr && ControlText(page, IDC_ABOUT_OS_VERSION) != "OSVERSION";
}

// The sheet is modal: a second thread acts on the filled page as a user
// would, then closes the sheet. False when the page was never filled.
template <typename Act> bool ShowAboutBoxFor(Act act)
{
    g_instance = GetModuleHandleA(nullptr);
    std::atomic<bool> acted{false};
    std::thread user(
        [&]
        {
            for (int tries = 0; tries < 500 && !acted; ++tries)
            {
                Sleep(20);
                HWND sheet = nullptr;
                HWND page = nullptr;
                if (!FilledAboutPage(sheet, page))
                    continue;
                act(sheet, page);
                acted = true;
                PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
            }
        });
    ShowAboutBox(nullptr);
    user.join();
    return acted;
}

} // namespace

TEST(AboutBoxTest, ShowsTheVersionResourceAndTheWindowsVersion)
{
    std::string company, version, windows;
    ASSERT_TRUE(ShowAboutBoxFor(
        [&](HWND, HWND page)
        {
            company = ControlText(page, IDC_ABOUT_COMPANY);
            version = ControlText(page, IDC_ABOUT_VERSION);
            windows = ControlText(page, IDC_ABOUT_OS_VERSION);
        }));
    // The test program carries the program's own resources, its version among them.
    EXPECT_EQ(company, "Velmarine, Inc.");
    EXPECT_EQ(version, QUORBINET_TEST_VERSION);
    EXPECT_EQ(windows, WindowsVersionText(GetVersion()));
}

// The sheet's Help and the page's button each open their own topic.
TEST(AboutBoxTest, SheetHelpAndTheMakerButtonOpenTheirTopics)
{
    CHelpRecorder help;
    ASSERT_TRUE(ShowAboutBoxFor(
        [](HWND sheet, HWND page)
        {
            PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_HELP, 0);
            PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_MAKER, BN_CLICKED), 0);
        }));
    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
    EXPECT_EQ(help.calls[0].topic, 7u);
    EXPECT_EQ(help.calls[1].topic, 15u);
}
