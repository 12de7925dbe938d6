// The notification-area calls against the real shell, and what they show on
// the screen.
#include "tray/TrayShell.h"

#include "resources/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr UINT kCallbackMessage = WM_USER + 1;
// The fields run blue, green, red, so 255 in the first one is the pure blue that the screen test
// later looks for as RGB(0, 0, 255).
constexpr CIconColour kBlue{255, 0, 0, 0};
constexpr DWORD kScreenWaitMs = 5000;

TEST(MakeTrayRecordTest, IsTheShortFormWithTheTipCut)
{
    const std::string seventy(70, 'x');
    const NOTIFYICONDATAA record = MakeTrayRecord(reinterpret_cast<HWND>(0x1234), 7, seventy.c_str());
    // Six fields of 4 bytes and a tip of 64 make 88, the oldest form of the record as a 32-bit
    // build lays it out.
    EXPECT_EQ(record.cbSize, 88u);
    EXPECT_EQ(record.hWnd, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(record.uID, 7u);
    // The tip field holds 64 characters with its closing zero, so 63 of the 70 remain.
    EXPECT_EQ(std::string(record.szTip), seventy.substr(0, 63));
    // With no flag set, the shell would take neither message, image nor tip from the record;
    // whoever sends it must first say which of them count.
    EXPECT_EQ(record.uFlags, 0u);
}

TEST(MakeTrayRecordTest, NoTipIsAnEmptyTip)
{
    EXPECT_EQ(std::string(MakeTrayRecord(nullptr, 1, nullptr).szTip), "");
    EXPECT_EQ(std::string(MakeTrayRecord(nullptr, 1, "Checking for new mail").szTip),
              "Checking for new mail");
}

// A hidden window of the test's own owns the icons; each test's icons carry
// ids of their own and leave the notification area when it ends.
class TrayShellTest : public testing::Test
{
  protected:
    static constexpr char kOwnerClass[] = "QuorbinetTrayShellTest";

    void SetUp() override
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kOwnerClass;
        RegisterClassA(&windowClass); // fails harmlessly when already registered
        owner = CreateWindowA(kOwnerClass, "tray owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
        ASSERT_NE(owner, nullptr);
        normal = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MAIL_NORMAL));
        ASSERT_NE(normal, nullptr);
    }

    void TearDown() override
    {
        // Icons go before their owner, because the shell knows an icon by its window and id. An id
        // that the test has already deleted is simply refused here, and the result is ignored.
        for (UINT id : added)
            TrayDelete(owner, id);
        DestroyWindow(owner);
    }

    BOOL Add(UINT id, HICON image, CIconColour colour, const char* tip = "Quorbinet test")
    {
        // Noted before the call, so that TearDown tries the id whatever the shell answers.
        added.push_back(id);
        return TrayAdd(owner, id, image, tip, kCallbackMessage, colour);
    }

    // An icon of the small size, every pixel silver, made by this test.
    static HICON SilverIcon()
    {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof info.bmiHeader, 16, 16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Each pixel is opaque (FF) with 192 (C0) in red, green and blue. As they are all alike,
        // the row order of the bitmap does not matter.
        std::vector<DWORD> silver(16 * 16, 0xFFC0C0C0);
        memcpy(bits, silver.data(), silver.size() * sizeof(DWORD));
        HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
        ICONINFO parts{TRUE, 0, 0, mask, colour};
        HICON icon = CreateIconIndirect(&parts);
        // CreateIconIndirect copies both bitmaps, so they are released here. The icon itself
        // belongs to whoever called.
        DeleteObject(colour);
        DeleteObject(mask);
        return icon;
    }

    HWND owner = nullptr;
    HICON normal = nullptr;
    std::vector<UINT> added;
};

TEST_F(TrayShellTest, AddModifyAndDeleteReachTheShell)
{
    EXPECT_TRUE(Add(1, normal, kSilver));
    EXPECT_TRUE(TrayModify(owner, 1, normal, "with an image", kBlue));
    EXPECT_TRUE(TrayModify(owner, 1, nullptr, "without an image", kBlue));
    // Seventy characters are more than the tip field holds, so this sends a cut tip through the
    // real shell; the next call sends none.
    EXPECT_TRUE(TrayModify(owner, 1, nullptr, std::string(70, 't').c_str(), kSilver));
    EXPECT_TRUE(TrayModify(owner, 1, nullptr, nullptr, kSilver));
    EXPECT_TRUE(TrayDelete(owner, 1));
}

TEST_F(TrayShellTest, ShellResultsAreHandedBack)
{
    // The shell's refusal has to come back as FALSE, both before the icon exists and after it has
    // gone.
    EXPECT_FALSE(TrayDelete(owner, 2)) << "never added";
    EXPECT_FALSE(TrayModify(owner, 2, nullptr, "tip", kSilver)) << "never added";
    EXPECT_TRUE(Add(2, normal, kPureRed));
    EXPECT_TRUE(TrayDelete(owner, 2));
    EXPECT_FALSE(TrayDelete(owner, 2)) << "already deleted";
}

// The image handed in is the caller's: the shell call destroys only the
// recoloured copy it made.
TEST_F(TrayShellTest, CallersImageOutlivesEveryCall)
{
    HICON image = SilverIcon();
    ASSERT_NE(image, nullptr);
    ICONINFO parts;

    ASSERT_TRUE(Add(3, image, kSilver));
    ASSERT_TRUE(TrayModify(owner, 3, image, "coloured", kBlue));
    ASSERT_TRUE(TrayModify(owner, 3, image, "silver", kSilver));

    // GetIconInfo fails for a destroyed icon, so success shows that the handle outlived the three
    // calls. It also makes two new bitmaps, which the test must delete.
    ASSERT_TRUE(GetIconInfo(image, &parts));
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(image);
}

// Where the shell draws its icons: the taskbar of Wine's virtual desktop, or
// the one of Windows. It appears once it has an icon to show.
HWND FindNotificationArea()
{
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    HWND notify = taskbar ? FindWindowExA(taskbar, nullptr, "TrayNotifyWnd", nullptr) : nullptr;
    // Without the inner window the whole taskbar serves as the area; the result is null only when
    // there is no taskbar either.
    return notify ? notify : taskbar;
}

// How many pixels of the area's rectangle on the screen have that colour.
int CountPixelsOnScreen(HWND area, COLORREF colour)
{
    RECT rect;
    // A window that has gone or has no size counts as zero pixels, which also keeps an empty
    // bitmap from being asked for.
    if (!GetWindowRect(area, &rect) || IsRectEmpty(&rect))
        return 0;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    BITMAPINFO info{};
    // The negative height stores the top row first, and 32 bits a pixel leave no padding between
    // rows, so the loop below can walk width * height values in one run.
    info.bmiHeader = BITMAPINFOHEADER{sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // A COLORREF keeps red in its lowest byte, a bitmap pixel keeps blue there. RGB(0, 0, 255) is
    // 0xFF0000 as a COLORREF and becomes 0x0000FF here; the top byte is masked off in the
    // comparison.
    const DWORD wanted = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
    int count = 0;
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int i = 0; i < width * height; ++i)
        count += (pixels[i] & 0xFFFFFF) == wanted;
    DeleteObject(shot);
    return count;
}

// Waits, pumping this thread's messages, until done() or the time is up.
template <typename Condition> bool WaitFor(Condition done)
{
    const DWORD start = GetTickCount();
    while (!done())
    {
        // The unsigned difference stays right even when the tick count wraps round to zero during
        // the wait.
        if (GetTickCount() - start > kScreenWaitMs)
            return false;
        MSG message;
        // The owner window lives on this thread, so its messages must be dispatched while the test
        // waits for the shell.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(50);
    }
    return true;
}

TEST_F(TrayShellTest, ColouredIconsAppearInTheNotificationAreaAndLeaveIt)
{
    constexpr COLORREF kShownBlue = RGB(0, 0, 255);
    constexpr COLORREF kShownRed = RGB(255, 0, 0);
    HICON image = SilverIcon();
    ASSERT_TRUE(Add(10, image, kBlue));
    ASSERT_TRUE(Add(11, image, kPureRed));

    HWND area = nullptr;
    // The result is not needed: the lambda leaves the last window found in area, and the next
    // check decides whether to skip.
    WaitFor([&] { return (area = FindNotificationArea()) != nullptr && IsWindowVisible(area); });
    if (!area || !IsWindowVisible(area))
        GTEST_SKIP() << "no visible notification area (Shell_TrayWnd) on this desktop";

    EXPECT_TRUE(WaitFor(
        [&]
        {
            // A small icon in one solid colour covers 16 * 16 = 256 pixels, so fewer would mean
            // that part of it is missing.
            return CountPixelsOnScreen(area, kShownBlue) >= 16 * 16 &&
                   CountPixelsOnScreen(area, kShownRed) >= 16 * 16;
        }))
        << "blue " << CountPixelsOnScreen(area, kShownBlue) << ", red "
        << CountPixelsOnScreen(area, kShownRed);

    // Only the blue icon goes here; the red one stays for TearDown.
    ASSERT_TRUE(TrayDelete(owner, 10));
    EXPECT_TRUE(WaitFor([&] { return CountPixelsOnScreen(area, kShownBlue) == 0; }));
    DestroyIcon(image);
}

} // namespace
