// Screencast frames: JPEG or PNG bytes decoded into a top-down 32-bit
// bitmap that GDI paints as it is. The decoder's own buffer is the bitmap:
// its pixels are turned to GDI's order where they lie. A JPEG goes through
// stb_image's own steps with one of them quicker: blocks of one colour are
// not transformed.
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

// The inverse DCT of one JPEG block of dequantized coefficients into 8 × 8
// samples, rows stride bytes apart, as frames are decoded: stb_image's,
// but a block without AC coefficients is filled with its one value at
// once. FullInverseDctBlock is stb_image's for every block.
void InverseDctBlock(std::uint8_t* out, int stride, short coefficients[64]);
void FullInverseDctBlock(std::uint8_t* out, int stride, short coefficients[64]);

// count red-first pixels turned blue-first, their alpha made opaque, in
// place.
void RgbaToOpaqueBgra(std::uint8_t* pixels, std::size_t count);

}  // namespace devtools
