/*
 * Checks the arithmetic of device-independent bitmaps (16-bit packing, depth, line length, palette
 * size) and then the recolouring built on such layouts. Recolouring turns silver into a given
 * colour, and pure red into black only when the given colour is itself pure red. At 16, 24 and 32
 * bits the pixels change and there is no colour table; at 1, 4 and 8 bits the table changes and
 * the pixels stay. The bitmaps are built in memory, with values planted that a wrong loop or
 * comparison would alter.
 */
#include "tray/Recolour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

// This operator and the PrintTo functions stand at global scope, beside the colour type, because
// GoogleTest finds them through the type of their arguments; inside the unnamed namespace that
// lookup would miss them.
static bool operator==(CIconColour a, CIconColour b)
{
    return SameColour(a, b);
}

// The unary plus turns each component into an int, so that it prints as a number and not as a
// character.
static void PrintTo(CIconColour c, std::ostream* out)
{
    *out << "blue " << +c.blue << ", green " << +c.green << ", red " << +c.red;
}

namespace
{

// The components stand in the order blue, green, red, as in the bytes of a pixel, followed by a
// fourth byte.
constexpr CIconColour kBlue{255, 0, 0, 0};
constexpr CIconColour kBlack{0, 0, 0, 0};
// Neither silver nor pure red, so recolouring must leave it as it is.
constexpr CIconColour kOlive{30, 140, 110, 0};
// Bytes that read as silver, put into the padding at the end of every line:
// a loop that runs over the padding recolours it.
constexpr std::uint8_t kSilverBytes[] = {192, 192, 192};

} // namespace

struct Pixel16Case
{
    CIconColour colour;
    Pixel16Form form;
    std::uint16_t pixel;
};

class To16BitPixelTest : public testing::TestWithParam<Pixel16Case>
{
};

TEST_P(To16BitPixelTest, PacksFiveBitsPerComponent)
{
    EXPECT_EQ(To16BitPixel(GetParam().colour, GetParam().form), GetParam().pixel);
}

// Red sits in bits 10 to 14, green in 5 to 9, blue in 0 to 4. The NT values fit dropping three
// bits: 200, 100, 50 become 25, 12, 6, which pack to 0x6586. The Windows 95 values fit scaling by
// 31/255 and cutting the fraction: red becomes 24, hence 0x6186, and silver's 192 gives 23 instead
// of 24.
INSTANTIATE_TEST_SUITE_P(Cases, To16BitPixelTest,
                         testing::Values(Pixel16Case{{50, 100, 200, 0}, Pixel16Form::WindowsNT, 0x6586},
                                         Pixel16Case{{50, 100, 200, 0}, Pixel16Form::Windows95, 0x6186},
                                         Pixel16Case{{255, 255, 255, 0}, Pixel16Form::WindowsNT, 0x7FFF},
                                         Pixel16Case{{255, 255, 255, 0}, Pixel16Form::Windows95, 0x7FFF},
                                         Pixel16Case{kSilver, Pixel16Form::WindowsNT, 0x6318},
                                         Pixel16Case{kSilver, Pixel16Form::Windows95, 0x5EF7},
                                         Pixel16Case{kPureRed, Pixel16Form::WindowsNT, 0x7C00},
                                         Pixel16Case{kPureRed, Pixel16Form::Windows95, 0x7C00},
                                         Pixel16Case{kBlack, Pixel16Form::Windows95, 0x0000}));

struct DepthCase
{
    unsigned planes;
    unsigned bitsPerPixel;
    unsigned depth;
};

class DibDepthTest : public testing::TestWithParam<DepthCase>
{
};

TEST_P(DibDepthTest, RoundsUpToADibFormat)
{
    EXPECT_EQ(DibDepth(GetParam().planes, GetParam().bitsPerPixel), GetParam().depth);
}

// Planes times bits per pixel, raised to the next of 1, 4, 8, 16, 24 and 32: 2 becomes 4, 15
// becomes 16, and 5 planes of 5 bits make 25, which becomes 32.
INSTANTIATE_TEST_SUITE_P(Cases, DibDepthTest,
                         testing::Values(DepthCase{1, 1, 1}, DepthCase{1, 2, 4}, DepthCase{4, 1, 4},
                                         DepthCase{1, 8, 8}, DepthCase{1, 15, 16}, DepthCase{1, 16, 16},
                                         DepthCase{3, 8, 24}, DepthCase{1, 24, 24}, DepthCase{1, 32, 32},
                                         DepthCase{5, 5, 32}));

struct StrideCase
{
    unsigned width;
    unsigned depth;
    unsigned stride;
};

class DibStrideTest : public testing::TestWithParam<StrideCase>
{
};

// The small icon at one bit per pixel needs 4 bytes a line, not the 2 its
// width alone suggests; odd widths at 16 and 24 bits are padded as well.
TEST_P(DibStrideTest, PadsEveryLineToWholeDwords)
{
    EXPECT_EQ(DibStride(GetParam().width, GetParam().depth), GetParam().stride);
}

// The bits of a line are rounded up to a multiple of 32: 33 pixels at one bit need two dwords, so
// 8 bytes; 15 pixels at 24 bits take 45 bytes, padded to 48.
INSTANTIATE_TEST_SUITE_P(Cases, DibStrideTest,
                         testing::Values(StrideCase{16, 1, 4}, StrideCase{32, 1, 4}, StrideCase{33, 1, 8},
                                         StrideCase{16, 4, 8}, StrideCase{3, 8, 4}, StrideCase{15, 16, 32},
                                         StrideCase{16, 24, 48}, StrideCase{15, 24, 48},
                                         StrideCase{32, 32, 128}));

TEST(DibColourCountTest, PaletteDepthsHaveATableOthersNone)
{
    EXPECT_EQ(DibColourCount(1), 2u);
    EXPECT_EQ(DibColourCount(4), 16u);
    EXPECT_EQ(DibColourCount(8), 256u);
    EXPECT_EQ(DibColourCount(16), 0u);
    EXPECT_EQ(DibColourCount(32), 0u);
}

namespace
{

// A DIB of 3 x 2 pixels at 16, 24 or 32 bits, every line's padding filled
// with silver-looking bytes; 16-bit pixels in the NT form.
class CSmallDib
{
  public:
    // Three pixels leave 2 bytes of padding at 16 bits (6 of 8 used) and 3 at 24 bits (9 of 12).
    // At 32 bits the line is full with 12 bytes.
    static constexpr unsigned kWidth = 3;
    static constexpr unsigned kHeight = 2;

    explicit CSmallDib(unsigned dibDepth)
        : depth(dibDepth), stride(DibStride(kWidth, dibDepth)), bytes(stride * kHeight)
    {
        // Fills the pixels too, so a pixel that a test does not set keeps these bytes.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = kSilverBytes[i % 3];
    }

    CDibLayout Layout() const { return CDibLayout{kWidth, kHeight, depth}; }
    std::uint8_t* Pixels() { return bytes.data(); }

    // The fourth byte is written at 32 bits only; the smaller depths ignore the argument.
    void Set(unsigned x, unsigned y, CIconColour colour, std::uint8_t fourth = 0)
    {
        std::uint8_t* pixel = At(x, y);
        if (depth == 16)
        {
            const std::uint16_t value = To16BitPixel(colour, Pixel16Form::WindowsNT);
            // Low byte first, the order in which a DIB stores its 16-bit pixels and in which Get16
            // puts them together.
            pixel[0] = static_cast<std::uint8_t>(value & 0xFF);
            pixel[1] = static_cast<std::uint8_t>(value >> 8);
            return;
        }
        pixel[0] = colour.blue;
        pixel[1] = colour.green;
        pixel[2] = colour.red;
        if (depth == 32)
            pixel[3] = fourth;
    }

    std::uint16_t Get16(unsigned x, unsigned y)
    {
        return static_cast<std::uint16_t>(At(x, y)[0] | At(x, y)[1] << 8);
    }

    // For 24 and 32 bits. The fourth component is returned as 0, so a pixel's own fourth byte has
    // to be asked for with Fourth.
    CIconColour Get(unsigned x, unsigned y)
    {
        const std::uint8_t* pixel = At(x, y);
        return CIconColour{pixel[0], pixel[1], pixel[2], 0};
    }

    // Meaningful at 32 bits only; at smaller depths this byte belongs to a neighbouring pixel or
    // to the padding.
    std::uint8_t Fourth(unsigned x, unsigned y) { return At(x, y)[3]; }

    // Joins the unused tail of each line, so one comparison before and after covers them all.
    std::vector<std::uint8_t> Padding()
    {
        std::vector<std::uint8_t> padding;
        const unsigned used = kWidth * depth / 8;
        for (unsigned y = 0; y < kHeight; ++y)
            padding.insert(padding.end(), bytes.begin() + y * stride + used,
                           bytes.begin() + (y + 1) * stride);
        return padding;
    }

  private:
    // At 24 bits pixel (2, 1) starts at 12 + 6 = 18. Reckoned without padding it would be 9 + 6 =
    // 15, the wrong place.
    std::uint8_t* At(unsigned x, unsigned y) { return bytes.data() + y * stride + x * depth / 8; }

    // The order matters: the constructor sizes bytes by the member stride, which must be set
    // before it.
    unsigned depth;
    unsigned stride;
    std::vector<std::uint8_t> bytes;
};

} // namespace

struct TrueColourCase
{
    unsigned depth;
    CIconColour colour;
    // Pure red itself, unless the new colour is pure red; then black, which keeps what was red
    // apart from what was silver.
    CIconColour redBecomes;
};

static void PrintTo(const TrueColourCase& c, std::ostream* out)
{
    *out << c.depth << " bits, ";
    PrintTo(c.colour, out);
}

class RecolourPixelsTest : public testing::TestWithParam<TrueColourCase>
{
};

TEST_P(RecolourPixelsTest, SilverTakesTheColourAndPureRedTurnsBlackOnlyInTheRedCase)
{
    const TrueColourCase& c = GetParam();
    CSmallDib dib(c.depth);
    const std::vector<std::uint8_t> padding = dib.Padding();
    dib.Set(0, 0, kSilver);
    dib.Set(1, 0, kPureRed);
    dib.Set(2, 0, kOlive);
    dib.Set(0, 1, kOlive);
    dib.Set(1, 1, kPureRed);
    dib.Set(2, 1, kSilver); // the last pixel: a loop that forgets the padding never reaches it

    RecolourDib(nullptr, dib.Pixels(), dib.Layout(), c.colour, Pixel16Form::WindowsNT);

    if (c.depth == 16)
    {
        // Packing loses the low bits of each component, so the results are compared as packed
        // values and not as colours.
        const std::uint16_t colour16 = To16BitPixel(c.colour, Pixel16Form::WindowsNT);
        EXPECT_EQ(dib.Get16(0, 0), colour16);
        EXPECT_EQ(dib.Get16(2, 1), colour16);
        EXPECT_EQ(dib.Get16(1, 0), To16BitPixel(c.redBecomes, Pixel16Form::WindowsNT));
        EXPECT_EQ(dib.Get16(2, 0), To16BitPixel(kOlive, Pixel16Form::WindowsNT));
    }
    else
    {
        EXPECT_EQ(dib.Get(0, 0), c.colour);
        EXPECT_EQ(dib.Get(2, 1), c.colour);
        EXPECT_EQ(dib.Get(1, 0), c.redBecomes);
        EXPECT_EQ(dib.Get(1, 1), c.redBecomes);
        EXPECT_EQ(dib.Get(2, 0), kOlive);
        EXPECT_EQ(dib.Get(0, 1), kOlive);
    }
    EXPECT_EQ(dib.Padding(), padding);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecolourPixelsTest,
    testing::Values(TrueColourCase{16, kBlue, kPureRed}, TrueColourCase{16, kPureRed, kBlack},
                    TrueColourCase{24, kBlue, kPureRed}, TrueColourCase{24, kPureRed, kBlack},
                    TrueColourCase{32, kBlue, kPureRed}, TrueColourCase{32, kPureRed, kBlack}));

TEST(RecolourPixelsTest, FourthByteOf32BitPixelsIsLeftAlone)
{
    CSmallDib dib(32);
    // Both pixels change colour here, silver to red and red to black, yet the distinct fourth
    // bytes must survive.
    dib.Set(0, 0, kSilver, 0x80);
    dib.Set(1, 0, kPureRed, 0xFF);

    RecolourDib(nullptr, dib.Pixels(), dib.Layout(), kPureRed, Pixel16Form::WindowsNT);

    EXPECT_EQ(dib.Fourth(0, 0), 0x80);
    EXPECT_EQ(dib.Fourth(1, 0), 0xFF);
}

TEST(RecolourPixelsTest, Windows95FormRecognisesItsOwnSilverOnly)
{
    CSmallDib dib(16);
    auto* pixels = dib.Pixels();
    // Written by hand, low byte first, because Set packs in the NT form.
    pixels[0] = 0xF7; // 0x5EF7, silver as Windows 95 shows it
    pixels[1] = 0x5E;
    dib.Set(1, 0, kSilver); // 0x6318, silver as Windows NT shows it

    const CIconColour colour{50, 100, 200, 0};
    RecolourDib(nullptr, dib.Pixels(), dib.Layout(), colour, Pixel16Form::Windows95);

    // The first pixel becomes the new colour packed in the Windows 95 form; the second holds the
    // NT silver, which is no match in this form, and stays.
    EXPECT_EQ(dib.Get16(0, 0), 0x6186);
    EXPECT_EQ(dib.Get16(1, 0), 0x6318);
}

struct PaletteCase
{
    unsigned depth;
    CIconColour colour;
    CIconColour redBecomes;
};

static void PrintTo(const PaletteCase& c, std::ostream* out)
{
    *out << c.depth << " bits, ";
    PrintTo(c.colour, out);
}

class RecolourPaletteTest : public testing::TestWithParam<PaletteCase>
{
};

TEST_P(RecolourPaletteTest, ChangesTheColourTableAndNotThePixels)
{
    const PaletteCase& c = GetParam();
    const unsigned count = DibColourCount(c.depth);
    // Four bytes an entry. Pure red goes into the first entry and silver into the last, so a loop
    // that starts late or stops early misses one of them; the 0x11 entries between match neither.
    std::vector<std::uint8_t> table(4 * count, 0x11);
    const unsigned silverEntry = count - 1;
    const unsigned redEntry = 0;
    table[4 * silverEntry + 0] = table[4 * silverEntry + 1] = table[4 * silverEntry + 2] = 192;
    table[4 * silverEntry + 3] = 0x55;
    table[4 * redEntry + 0] = table[4 * redEntry + 1] = 0;
    table[4 * redEntry + 2] = 255;
    // 0xC0 is 192, the value of silver's components, so code that took these palette indexes for
    // colours would change them.
    std::vector<std::uint8_t> pixels(DibStride(16, c.depth) * 16, 0xC0);
    const std::vector<std::uint8_t> pixelsBefore = pixels;

    RecolourDib(table.data(), pixels.data(), CDibLayout{16, 16, c.depth}, c.colour, Pixel16Form::WindowsNT);

    const std::uint8_t* silver = &table[4 * silverEntry];
    // The outer parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((CIconColour{silver[0], silver[1], silver[2], 0}), c.colour);
    // Unlike the fourth byte of a 32-bit pixel, that of a recoloured table entry is set to 0; it
    // was 0x55 before.
    EXPECT_EQ(silver[3], 0);
    const std::uint8_t* red = &table[4 * redEntry];
    EXPECT_EQ((CIconColour{red[0], red[1], red[2], 0}), c.redBecomes);
    // With two entries, at one bit, there is nothing between red and silver and the loop does not
    // run.
    for (unsigned i = 1; i < silverEntry; ++i)
        EXPECT_EQ(table[4 * i], 0x11) << "entry " << i;
    EXPECT_EQ(pixels, pixelsBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecolourPaletteTest,
                         testing::Values(PaletteCase{1, kBlue, kPureRed}, PaletteCase{4, kBlue, kPureRed},
                                         PaletteCase{4, kPureRed, kBlack}, PaletteCase{8, kBlue, kPureRed},
                                         PaletteCase{8, kPureRed, kBlack}));
