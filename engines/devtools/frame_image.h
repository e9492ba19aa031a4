// Screencast frames: JPEG or PNG bytes decoded into a top-down 32-bit
// bitmap that GDI paints as it is. A JPEG goes through stb_image's own
// steps with some of them quicker. A block whose first AC code ends it (the
// flat background most of a frame is) is filled with its one value as soon
// as its codes are read, with no coefficients cleared or transformed; any
// other block of one colour is found so before its transform. The planes
// are resampled and turned into GDI's blue-first order straight into the
// bitmap, in bands of rows on a few threads at once (frame_bands.h), the
// first rows while the scan is still decoding the last. A PNG's pixels are
// turned blue-first where they lie.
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
// The same with a JPEG's rows converted in that many bands (at most one a
// row): where each band starts shows in no pixel.
bool DecodeFrameImageInBands(const std::string& encoded, FrameImage& image, int bands);

// Forgets how long converting frames has taken, as at the library's start:
// the next frame's bands start with its scan rather than near its end.
void ForgetConversionTime();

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
