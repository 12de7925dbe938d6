// Recolouring real bitmaps and icons through GDI, read back pixel by pixel.
#include "tray/Recolour.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr COLORREF kSilverRgb = RGB(192, 192, 192);
constexpr COLORREF kRedRgb = RGB(255, 0, 0);
constexpr COLORREF kGreenRgb = RGB(0, 128, 0); // in every default palette, so it survives any depth
constexpr COLORREF kBlueRgb = RGB(0, 0, 255);
constexpr COLORREF kBlackRgb = RGB(0, 0, 0);

// The colour structure takes blue first, while a COLORREF has red in its lowest byte: kRedRgb,
// 0x000000FF, becomes {0, 0, 255, 0}.
CIconColour ToIconColour(COLORREF rgb)
{
    return CIconColour{GetBValue(rgb), GetGValue(rgb), GetRValue(rgb), 0};
}

// Silver, pure red and green in diagonal stripes, so that every line starts
// differently and a line read at the wrong offset shows.
COLORREF PatternAt(int x, int y)
{
    static constexpr COLORREF kStripes[] = {kSilverRgb, kRedRgb, kGreenRgb};
    return kStripes[(x + y) % 3];
}

BITMAPINFO TopDown32BitInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the lines run from the top down, so that pixel (x, y) is at y *
    // width + x. At 32 bits a line needs no padding either.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A 32-bit DIB pixel has blue in its lowest byte, the reverse of a COLORREF: kRedRgb with a fourth
// byte of 0xFF gives 0xFFFF0000.
DWORD ToPixel(COLORREF rgb, BYTE fourth)
{
    return static_cast<DWORD>(fourth) << 24 | GetRValue(rgb) << 16 | GetGValue(rgb) << 8 | GetBValue(rgb);
}

// The way back from ToPixel, without the fourth byte; a test of that byte has to use ReadPixels.
COLORREF ToRgb(DWORD pixel)
{
    return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}

std::vector<DWORD> PatternPixels(int width, int height, BYTE fourth)
{
    std::vector<DWORD> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(ToPixel(PatternAt(x, y), fourth));
    return pixels;
}

// The bitmap's pixels as 32-bit values, top line first.
std::vector<DWORD> ReadPixels(HBITMAP bitmap, int width, int height)
{
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    BITMAPINFO info = TopDown32BitInfo(width, height);
    HDC dc = GetDC(nullptr);
    // GDI converts from the bitmap's own depth to 32 bits here, so the tests need not know the
    // line layout of each depth.
    const int lines = GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(lines, height);
    return pixels;
}

std::vector<COLORREF> ReadColours(HBITMAP bitmap, int width, int height)
{
    std::vector<COLORREF> colours;
    for (DWORD pixel : ReadPixels(bitmap, width, height))
        colours.push_back(ToRgb(pixel));
    return colours;
}

// What recolouring the pattern with colour gives, where before is the
// pattern as the bitmap holds it at its depth.
std::vector<COLORREF> ExpectedColours(const std::vector<COLORREF>& before, int width, int height,
                                      COLORREF colour)
{
    // Starts from the colours read back, not from the pattern, so that a green changed by a
    // shallow depth is expected as the bitmap really holds it.
    std::vector<COLORREF> expected = before;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            COLORREF& pixel = expected[static_cast<size_t>(y) * width + x];
            // The pattern decides which pixels change. With blue, (0, 0) turns blue and (1, 0)
            // stays red; with red, (0, 0) turns red and (1, 0) black, so former silver and former
            // red remain distinct.
            if (PatternAt(x, y) == kSilverRgb)
                pixel = colour;
            else if (PatternAt(x, y) == kRedRgb && colour == kRedRgb)
                pixel = kBlackRgb;
        }
    }
    return expected;
}

// A device-dependent bitmap of that depth holding the pattern.
HBITMAP PatternBitmap(int depth, int width, int height)
{
    // Created without bits, the bitmap has no defined content until SetDIBits converts the pattern
    // to its depth. The caller deletes it.
    HBITMAP bitmap = CreateBitmap(width, height, 1, depth, nullptr);
    const std::vector<DWORD> pattern = PatternPixels(width, height, 0);
    BITMAPINFO info = TopDown32BitInfo(width, height);
    HDC dc = GetDC(nullptr);
    SetDIBits(dc, bitmap, 0, height, pattern.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return bitmap;
}

// An icon whose colour bitmap is a 32-bit DIB section holding the pattern,
// with its fourth byte set, and an empty mask.
HICON PatternIcon(int size, BYTE fourth)
{
    BITMAPINFO info = TopDown32BitInfo(size, size);
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const std::vector<DWORD> pattern = PatternPixels(size, size, fourth);
    // One copy is enough, because 32-bit lines follow each other without gaps and the section is
    // top-down like the pattern.
    memcpy(bits, pattern.data(), pattern.size() * sizeof(DWORD));
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO parts{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&parts);
    // CreateIconIndirect makes its own copies of both bitmaps, so these are deleted here; the
    // caller destroys the icon.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

// GetIconInfo hands out new copies of the icon's bitmaps, which its caller has to delete. This
// struct owns them, and copying is ruled out because two owners would delete the same handles.
struct CIconBitmaps
{
    ICONINFO parts{};
    BITMAP colour{};

    explicit CIconBitmaps(HICON icon)
    {
        if (GetIconInfo(icon, &parts))
            GetObjectA(parts.hbmColor, sizeof colour, &colour);
    }
    ~CIconBitmaps()
    {
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
    }
    CIconBitmaps(const CIconBitmaps&) = delete;
    CIconBitmaps& operator=(const CIconBitmaps&) = delete;
};

struct CBitmapCase
{
    int depth;
    SIZE size;
    COLORREF colour;
};

// GoogleTest finds this by its name and prints a failing case with it. The colour appears as a
// COLORREF, so red is 0xff and blue 0xff0000.
void PrintTo(const CBitmapCase& c, std::ostream* out)
{
    *out << c.depth << " bits, " << c.size.cx << " x " << c.size.cy << ", colour 0x" << std::hex << c.colour;
}

// 5 depths, 3 sizes and 2 colours make 30 cases. The width of 15 gives lines that do not fill
// whole words: 7.5 bytes at 4 bits, 45 at 24 bits, so an error in the padding shifts the stripes.
// Red is there for the turn of red to black.
std::vector<CBitmapCase> BitmapCases()
{
    std::vector<CBitmapCase> cases;
    for (int depth : {4, 8, 16, 24, 32})
        for (SIZE size : {SIZE{32, 32}, SIZE{16, 16}, SIZE{15, 13}})
            for (COLORREF colour : {kBlueRgb, kRedRgb})
                cases.push_back(CBitmapCase{depth, size, colour});
    return cases;
}

} // namespace

class RecolourBitmapTest : public testing::TestWithParam<CBitmapCase>
{
};

TEST_P(RecolourBitmapTest, SilverTakesTheColourAndPureRedTurnsBlackOnlyInTheRedCase)
{
    const CBitmapCase& c = GetParam();
    HBITMAP bitmap = PatternBitmap(c.depth, c.size.cx, c.size.cy);
    ASSERT_NE(bitmap, nullptr);
    BITMAP description;
    GetObjectA(bitmap, sizeof description, &description);
    // Makes sure that the case really runs at the depth it names.
    ASSERT_EQ(description.bmBitsPixel, c.depth);
    const std::vector<COLORREF> before = ReadColours(bitmap, c.size.cx, c.size.cy);

    HDC dc = GetDC(nullptr);
    RecolourBitmap(dc, bitmap, ToIconColour(c.colour), Pixel16Form::WindowsNT);
    ReleaseDC(nullptr, dc);

    EXPECT_EQ(ReadColours(bitmap, c.size.cx, c.size.cy),
              ExpectedColours(before, c.size.cx, c.size.cy, c.colour));
    DeleteObject(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Depths, RecolourBitmapTest, testing::ValuesIn(BitmapCases()));

// One bit per pixel holds black and white only, never silver; the small icon
// at that depth has lines of 4 bytes, twice what its width alone suggests.
TEST(RecolourMonochromeTest, BitmapWithoutSilverStaysAsItIs)
{
    HBITMAP bitmap = PatternBitmap(1, 16, 16);
    // The reference is what one bit per pixel left of the pattern, not the pattern itself.
    const std::vector<COLORREF> before = ReadColours(bitmap, 16, 16);

    HDC dc = GetDC(nullptr);
    RecolourBitmap(dc, bitmap, ToIconColour(kBlueRgb), Pixel16Form::WindowsNT);
    ReleaseDC(nullptr, dc);

    EXPECT_EQ(ReadColours(bitmap, 16, 16), before);
    DeleteObject(bitmap);
}

// The same handle comes back, not a copy, so there is one icon to destroy; a real recolouring
// gives a second one.
TEST(RecolourIconTest, SilverHandsBackTheImageItself)
{
    HICON image = PatternIcon(32, 0xFF);
    EXPECT_EQ(RecolourIcon(nullptr, image, kSilver), image);
    DestroyIcon(image);
}

TEST(RecolourIconTest, IconWithoutColourBitmapComesBackAsItIs)
{
    // One bit per pixel makes 32 bytes for each mask. An icon of this kind has no separate colour
    // bitmap, so there is nothing to recolour.
    const BYTE andMask[16 * 16 / 8] = {};
    const BYTE xorMask[16 * 16 / 8] = {};
    HICON image = CreateIcon(GetModuleHandleA(nullptr), 16, 16, 1, 1, andMask, xorMask);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RecolourIcon(nullptr, image, ToIconColour(kBlueRgb)), image);
    DestroyIcon(image);
}

class RecolourIconSizeTest : public testing::TestWithParam<int>
{
};

TEST_P(RecolourIconSizeTest, NewIconHasTheColourAndTheImageStaysAsDrawn)
{
    const int size = GetParam();
    HICON image = PatternIcon(size, 0xFF);
    ASSERT_NE(image, nullptr);
    // The temporary lives to the end of the full expression, so its bitmap still exists while
    // ReadColours reads it.
    const std::vector<COLORREF> drawn = ReadColours(CIconBitmaps(image).parts.hbmColor, size, size);

    // Both colours start from the same image, and it is read again after each, so a change to it
    // by the first round would be noticed.
    for (COLORREF colour : {kBlueRgb, kRedRgb})
    {
        HICON recoloured = RecolourIcon(nullptr, image, ToIconColour(colour));
        ASSERT_NE(recoloured, nullptr);
        EXPECT_NE(recoloured, image);
        {
            CIconBitmaps result(recoloured);
            EXPECT_EQ(result.colour.bmWidth, size);
            EXPECT_EQ(result.colour.bmHeight, size);
            EXPECT_EQ(ReadColours(result.parts.hbmColor, size, size),
                      ExpectedColours(drawn, size, size, colour));
            // ReadColours drops the top byte, so the alpha is read from the raw pixels. ASSERT
            // stops at the first wrong one instead of reporting up to 1024.
            for (DWORD pixel : ReadPixels(result.parts.hbmColor, size, size))
                ASSERT_EQ(pixel >> 24, 0xFFu) << "the alpha byte is kept";
        }
        DestroyIcon(recoloured);
        EXPECT_EQ(ReadColours(CIconBitmaps(image).parts.hbmColor, size, size), drawn);
    }
    DestroyIcon(image);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecolourIconSizeTest, testing::Values(32, 16));
