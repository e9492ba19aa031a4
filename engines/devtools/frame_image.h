// Screencast frames: JPEG or PNG bytes decoded into a top-down 32-bit
// bitmap that GDI paints as it is. The decoder's own buffer is the bitmap:
// its pixels are turned to GDI's order where they lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace devtools {

struct FramePixelsFree {
    void operator()(std::uint8_t* pixels) const;
};

struct FrameImage {
    int width = 0;
    int height = 0;
    // width × height pixels, blue, green, red, then an opaque alpha.
    std::unique_ptr<std::uint8_t, FramePixelsFree> bgra;
};

// False, with image untouched, for bytes that are no whole JPEG or PNG.
// Safe to call on a stack of any alignment (a thread Windows started, a
// window procedure): the decoder's SSE2 code aligns its own.
bool DecodeFrameImage(const std::string& encoded, FrameImage& image);

// count red-first pixels turned blue-first, their alpha made opaque, in
// place.
void RgbaToOpaqueBgra(std::uint8_t* pixels, std::size_t count);

}  // namespace devtools
