// The seven icon images of the resources, as the program loads them: each
// has the silver area that takes the group's colour, and pure red appears
// only in the error image.
#include "resources/resource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <ostream>
#include <vector>

namespace
{

constexpr DWORD kSilverPixel = 0xC0C0C0;
constexpr DWORD kPureRedPixel = 0xFF0000;

struct CImageCase
{
    int id;
    const char* name;
    int size;
};

void PrintTo(const CImageCase& c, std::ostream* out)
{
    *out << c.name << " at " << c.size << " x " << c.size;
}

const CImageCase kImages[] = {
    {IDI_MAIL_NORMAL, "normal", 32},
    {IDI_MAIL_NORMAL, "normal", 16},
    {IDI_MAIL_NEW, "new", 32},
    {IDI_MAIL_NEW, "new", 16},
    {IDI_MAIL_NEW_ALTERNATE, "new alternate", 32},
    {IDI_MAIL_NEW_ALTERNATE, "new alternate", 16},
    {IDI_MAIL_UNREAD, "unread", 32},
    {IDI_MAIL_UNREAD, "unread", 16},
    {IDI_MAIL_ERROR, "error", 32},
    {IDI_MAIL_ERROR, "error", 16},
    {IDI_MAIL_CHECKING, "checking", 32},
    {IDI_MAIL_CHECKING, "checking", 16},
    {IDI_MAIL_SUSPENDED, "suspended", 32},
    {IDI_MAIL_SUSPENDED, "suspended", 16},
};

// The image's colour pixels as 0x00RRGGBB, top line first; empty when it
// does not load at that size.
std::vector<DWORD> LoadPixels(int id, int size)
{
    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
    ICONINFO parts{};
    if (!icon || !GetIconInfo(icon, &parts))
        return {};
    BITMAP description{};
    GetObjectA(parts.hbmColor, sizeof description, &description);
    std::vector<DWORD> pixels;
    if (description.bmWidth == size && description.bmHeight == size)
    {
        pixels.resize(static_cast<size_t>(size) * size);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof info.bmiHeader, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        HDC dc = GetDC(nullptr);
        GetDIBits(dc, parts.hbmColor, 0, size, pixels.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        for (DWORD& pixel : pixels)
            pixel &= 0xFFFFFF;
    }
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
    return pixels;
}

int Count(const std::vector<DWORD>& pixels, DWORD value)
{
    int count = 0;
    for (DWORD pixel : pixels)
        count += pixel == value;
    return count;
}

} // namespace

class TrayImagesTest : public testing::TestWithParam<CImageCase>
{
};

TEST_P(TrayImagesTest, HasASilverAreaAndPureRedOnlyInTheErrorMark)
{
    const CImageCase& c = GetParam();
    const std::vector<DWORD> pixels = LoadPixels(c.id, c.size);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(c.size) * c.size) << "no image of that size";
    EXPECT_GE(Count(pixels, kSilverPixel), c.size * c.size / 4) << "the area that takes the colour";
    if (c.id == IDI_MAIL_ERROR)
        EXPECT_GT(Count(pixels, kPureRedPixel), 0);
    else
        EXPECT_EQ(Count(pixels, kPureRedPixel), 0);
}

INSTANTIATE_TEST_SUITE_P(Images, TrayImagesTest, testing::ValuesIn(kImages));

// Every state must be told apart at a glance, and blinking must change the
// picture.
TEST(TrayImageSetTest, AllSevenDifferAtBothSizes)
{
    for (int size : {32, 16})
    {
        std::map<std::vector<DWORD>, const char*> seen;
        for (const CImageCase& c : kImages)
        {
            if (c.size != size)
                continue;
            const auto [where, added] = seen.emplace(LoadPixels(c.id, size), c.name);
            EXPECT_TRUE(added) << c.name << " looks like " << where->second << " at " << size;
        }
    }
}
