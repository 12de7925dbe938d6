/*
 * Replaces silver with a given colour in the raw buffers of a DIB. RecolourDib chooses the route
 * by depth: up to 8 bits it changes the colour table, above that it walks the pixel lines. The
 * size helpers give the depth, line length and table size that such buffers need.
 */
#include "tray/Recolour.h"

#include <cstddef>
#include <initializer_list>

namespace
{

// Red 31 shifted to bits 10 to 14. One constant serves both forms, because 255 / 8 and 255 * 31 /
// 255 both give 31.
constexpr std::uint16_t kPureRed16 = 0x7C00;

unsigned To5Bits(std::uint8_t component, Pixel16Form form)
{
    // The forms differ for silver: 192 / 8 is 24, while 192 * 31 / 255 rounds down to 23.
    return form == Pixel16Form::WindowsNT ? component / 8u : component * 31u / 255u;
}

bool IsColour(const std::uint8_t* bgr, CIconColour colour)
{
    return bgr[0] == colour.blue && bgr[1] == colour.green && bgr[2] == colour.red;
}

void SetColour(std::uint8_t* bgr, CIconColour colour)
{
    bgr[0] = colour.blue;
    bgr[1] = colour.green;
    bgr[2] = colour.red;
}

// Silver takes the colour; in the red case pure red loses its red and turns
// black. Only the first three bytes of an entry or pixel are touched.
void RecolourBgr(std::uint8_t* bgr, CIconColour colour, bool redCase)
{
    // The else matters when the colour is pure red: silver just turned red is not tested again and
    // so does not become black.
    if (IsColour(bgr, kSilver))
        SetColour(bgr, colour);
    else if (redCase && IsColour(bgr, kPureRed))
        bgr[2] = 0;
}

void RecolourColourTable(std::uint8_t* table, unsigned count, CIconColour colour, bool redCase)
{
    for (unsigned i = 0; i < count; ++i)
    {
        std::uint8_t* entry = table + 4 * i;
        // Must come before RecolourBgr, which may overwrite the silver this test looks for.
        if (IsColour(entry, kSilver))
            entry[3] = 0;
        RecolourBgr(entry, colour, redCase);
    }
}

void Recolour16BitLine(std::uint8_t* line, unsigned width, std::uint16_t silver, std::uint16_t target,
                       bool redCase)
{
    for (unsigned x = 0; x < width; ++x)
    {
        std::uint8_t* pixel = line + 2 * x;
        // The low byte comes first, so 0x7C00 is stored as 00 7C. Working by bytes makes the
        // result independent of the host's byte order.
        const std::uint16_t value = static_cast<std::uint16_t>(pixel[0] | pixel[1] << 8);
        std::uint16_t result = value;
        if (value == silver)
            result = target;
        else if (redCase && value == kPureRed16)
            result = 0;
        pixel[0] = static_cast<std::uint8_t>(result & 0xFF);
        pixel[1] = static_cast<std::uint8_t>(result >> 8);
    }
}

void RecolourTrueColourLine(std::uint8_t* line, unsigned width, unsigned bytesPerPixel, CIconColour colour,
                            bool redCase)
{
    for (unsigned x = 0; x < width; ++x)
        RecolourBgr(line + bytesPerPixel * x, colour, redCase);
}

} // namespace

bool SameColour(CIconColour a, CIconColour b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

std::uint16_t To16BitPixel(CIconColour colour, Pixel16Form form)
{
    // Silver becomes 0x6318 in the Windows NT form and 0x5EF7 in the Windows 95 form.
    return static_cast<std::uint16_t>(To5Bits(colour.red, form) << 10 | To5Bits(colour.green, form) << 5 |
                                      To5Bits(colour.blue, form));
}

unsigned DibDepth(unsigned planes, unsigned bitsPerPixel)
{
    // One plane of 15 bits gives 15, which rounds up to 16.
    const unsigned bits = planes * bitsPerPixel;
    for (unsigned depth : {1u, 4u, 8u, 16u, 24u})
    {
        if (bits <= depth)
            return depth;
    }
    return 32;
}

unsigned DibStride(unsigned width, unsigned depth)
{
    // For 17 pixels at 24 bits, 408 + 31 is 439, which holds 13 whole DWORDs, so the line takes 52
    // bytes.
    return (width * depth + 31) / 32 * 4;
}

unsigned DibColourCount(unsigned depth)
{
    return depth <= 8 ? 1u << depth : 0;
}

void RecolourDib(std::uint8_t* colourTable, std::uint8_t* pixels, const CDibLayout& layout,
                 CIconColour colour, Pixel16Form form)
{
    const bool redCase = SameColour(colour, kPureRed);
    // Pixels at these depths are indexes into the table, so changing an entry recolours each pixel
    // that uses it, and the pixel buffer is not touched.
    if (layout.depth <= 8)
    {
        RecolourColourTable(colourTable, DibColourCount(layout.depth), colour, redCase);
        return;
    }
    const unsigned stride = DibStride(layout.width, layout.depth);
    const std::uint16_t silver16 = To16BitPixel(kSilver, form);
    const std::uint16_t colour16 = To16BitPixel(colour, form);
    for (unsigned y = 0; y < layout.height; ++y)
    {
        std::uint8_t* line = pixels + static_cast<std::size_t>(stride) * y;
        if (layout.depth == 16)
            Recolour16BitLine(line, layout.width, silver16, colour16, redCase);
        else
            RecolourTrueColourLine(line, layout.width, layout.depth / 8, colour, redCase);
    }
}
