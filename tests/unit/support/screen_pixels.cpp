/*
 * Blits a rectangle of a device context into a 32-bit DIB section, then copies that memory into a
 * vector.
 */
#include "tests/unit/support/screen_pixels.h"

std::vector<std::uint32_t> PixelsFrom(HDC dc, const RECT& part)
{
    const int width = part.right - part.left, height = part.bottom - part.top;
    std::vector<std::uint32_t> pixels;
    if (dc == nullptr || width <= 0 || height <= 0)
        return pixels;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down; a positive one would put the bottom row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC memory = CreateCompatibleDC(dc);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory != nullptr && bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, dc, part.left, part.top, SRCCOPY);
        // GDI may still be batching the blit, so it is flushed before bits is read directly.
        GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        // 32-bit rows have no padding, so the pixels are contiguous; bits dies with the bitmap,
        // hence the copy.
        pixels.assign(first, first + static_cast<std::size_t>(width) * height);
        SelectObject(memory, previous);
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    if (memory != nullptr)
        DeleteDC(memory);
    return pixels;
}
