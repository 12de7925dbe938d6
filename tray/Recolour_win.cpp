/*
 * Paints an icon in a chosen colour by way of its colour bitmap. RecolourIcon splits the icon into
 * bitmaps, has RecolourBitmap change the colour one in place and joins them into a new icon.
 * RecolourBitmap reads the pixels out in the layout DescribeDib sets up, passes them with the
 * colour table to RecolourDib and writes them back. A step that fails leaves the image as it was.
 */
#include "tray/Recolour.h"

#include <memory>
#include <new>

namespace
{

// A BITMAPINFO with room for the largest colour table.
struct CDibInfo
{
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

CDibInfo DescribeDib(const CDibLayout& layout)
{
    // Zeroed first, so the fields not set below reach the system as 0. A positive biHeight means
    // the rows run from bottom to top.
    CDibInfo info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = static_cast<LONG>(layout.width);
    info.header.biHeight = static_cast<LONG>(layout.height);
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(layout.depth);
    info.header.biCompression = BI_RGB;
    // Also the size of the pixel buffer: 16 by 16 at 32 bits is 64 * 16 = 1024 bytes.
    info.header.biSizeImage = DibStride(layout.width, layout.depth) * layout.height;
    info.header.biClrUsed = DibColourCount(layout.depth);
    return info;
}

} // namespace

void RecolourBitmap(HDC dc, HBITMAP bitmap, CIconColour colour, Pixel16Form form)
{
    BITMAP description;
    if (!GetObjectA(bitmap, sizeof description, &description))
        return;
    const CDibLayout layout{static_cast<unsigned>(description.bmWidth),
                            static_cast<unsigned>(description.bmHeight),
                            DibDepth(description.bmPlanes, description.bmBitsPixel)};
    CDibInfo info = DescribeDib(layout);
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[info.header.biSizeImage]);
    if (!pixels)
        return;
    auto* bitmapInfo = reinterpret_cast<BITMAPINFO*>(&info);
    // Fewer rows than asked for would leave part of the buffer unset, and SetDIBits would then
    // write that into the bitmap.
    if (GetDIBits(dc, bitmap, 0, layout.height, pixels.get(), bitmapInfo, DIB_RGB_COLORS) !=
        static_cast<int>(layout.height))
        return;
    RecolourDib(reinterpret_cast<std::uint8_t*>(info.colours), pixels.get(), layout, colour, form);
    SetDIBits(dc, bitmap, 0, layout.height, pixels.get(), bitmapInfo, DIB_RGB_COLORS);
}

// The result is either image itself or a new icon that the caller must destroy; comparing the
// handles tells which.
HICON RecolourIcon(HWND window, HICON image, CIconColour colour)
{
    if (SameColour(colour, kSilver))
        return image;
    ICONINFO parts;
    if (!GetIconInfo(image, &parts))
        return image;
    HICON recoloured = nullptr;
    // A monochrome icon has no colour bitmap, and so nothing silver.
    if (parts.hbmColor)
    {
        HDC dc = GetDC(window);
        RecolourBitmap(dc, parts.hbmColor, colour, CurrentPixel16Form());
        ReleaseDC(window, dc);
        // The new icon gets its own copies of the bitmaps, so the two that GetIconInfo made are
        // deleted here whether or not this succeeds.
        recoloured = CreateIconIndirect(&parts);
        DeleteObject(parts.hbmColor);
    }
    DeleteObject(parts.hbmMask);
    return recoloured ? recoloured : image;
}

Pixel16Form CurrentPixel16Form()
{
    // The top bit is set on the Windows 95 family and clear on NT.
    return GetVersion() & 0x80000000 ? Pixel16Form::Windows95 : Pixel16Form::WindowsNT;
}
