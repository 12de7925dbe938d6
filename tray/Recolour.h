// Recolouring of the icon images: every silver pixel of an image takes the
// icon group's colour. The pixel work is done on DIB buffers and needs no
// platform header; RecolourIcon applies it to a real icon on Windows.
#ifndef QUORBINET_TRAY_RECOLOUR_H
#define QUORBINET_TRAY_RECOLOUR_H

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

// An icon group's colour, laid out as the system's RGBQUAD: blue, green, red
// and a zero byte.
struct CIconColour
{
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
    std::uint8_t reserved;
};

// The images are drawn with silver where the group's colour goes, so silver
// leaves them as drawn.
constexpr CIconColour kSilver{192, 192, 192, 0};
// With pure red as the colour, pure red details of an image turn black so
// that they stay apart from the recoloured area.
constexpr CIconColour kPureRed{0, 0, 255, 0};

bool SameColour(CIconColour a, CIconColour b);

// How a display of 16 bits per pixel turns 8-bit components into 5 bits:
// Windows NT drops the low three bits, Windows 95 scales by 31 / 255.
enum class Pixel16Form
{
    WindowsNT,
    Windows95,
};

// The colour as a 5-5-5 pixel: red in bits 10 to 14, green in 5 to 9, blue in
// 0 to 4.
std::uint16_t To16BitPixel(CIconColour colour, Pixel16Form form);

// The DIB depth that holds a bitmap of planes x bitsPerPixel bits: the product
// rounded up to 1, 4, 8, 16, 24 or 32 (anything above 24 counts as 32).
unsigned DibDepth(unsigned planes, unsigned bitsPerPixel);

// Bytes of one scan line of a DIB; every line is padded to whole DWORDs.
unsigned DibStride(unsigned width, unsigned depth);

// Entries in the colour table of a DIB of that depth; 0 above 8 bits.
unsigned DibColourCount(unsigned depth);

struct CDibLayout
{
    unsigned width;
    unsigned height;
    unsigned depth; // one of the results of DibDepth
};

// Replaces silver with colour in a DIB of that layout: in the colour table
// (DibColourCount entries of blue, green, red, reserved) at 8 bits or less,
// else in the pixels (height lines of DibStride bytes). With pure red as the
// colour, pure red becomes black. The padding at the end of each line is left
// alone; form matters at 16 bits only.
void RecolourDib(std::uint8_t* colourTable, std::uint8_t* pixels, const CDibLayout& layout,
                 CIconColour colour, Pixel16Form form);

#ifdef _WIN32
// Recolours a bitmap in place through its DIB form, lines of its real width
// and height at the depth DibDepth gives; dc is a device context compatible
// with it. A bitmap that cannot be read or buffered is left unchanged.
void RecolourBitmap(HDC dc, HBITMAP bitmap, CIconColour colour, Pixel16Form form);

// The image to hand to the shell: image itself when colour is silver, else a
// new icon, which the caller destroys, whose silver pixels have the colour
// (or the image itself when it cannot be read). window lends its device
// context; image stays valid and unchanged.
HICON RecolourIcon(HWND window, HICON image, CIconColour colour);

// The form of 16-bit pixels of the system the program runs on.
Pixel16Form CurrentPixel16Form();
#endif

#endif
