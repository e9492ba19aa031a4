#include "engines/devtools/frame_image.h"

#include "engines/devtools/frame_memory.h"

#include <emmintrin.h>

// Built with -msse2 -mstackrealign: on 32-bit MinGW stb_image uses its SSE2
// kernels only when told the stack is realigned, since Windows keeps it
// aligned to 4 bytes only. Its memory is kept from frame to frame.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_MINGW_ENABLE_SSE2
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Chromium sends frames at most the size of a screen; a header claiming
// more is a broken frame.
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(size) devtools::TakeFrameBlock(size)
#define STBI_REALLOC(block, size) devtools::ResizeFrameBlock(block, size)
#define STBI_FREE(block) devtools::GiveBackFrameBlock(block)
#include <stb/stb_image.h>

namespace devtools {

namespace {

// The one value every pixel of a block without AC coefficients takes: what
// stb_image's inverse DCT gives for the DC coefficient alone (its 1 << 17
// scale, rounded, plus 128), clamped.
std::uint8_t FlatBlockValue(short dc)
{
    const int value = (dc + 1028) >> 3;
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Whether the block's 63 AC coefficients are all zero: the flat parts of a
// page (its background, blank margins) decode to such blocks, and so does
// most of a frame.
bool OnlyDc(const short coefficients[64])
{
    const __m128i* rows = reinterpret_cast<const __m128i*>(coefficients);
    const __m128i acOfFirstRow = _mm_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1);
    __m128i any = _mm_and_si128(_mm_loadu_si128(rows), acOfFirstRow);
    for (int row = 1; row < 8; ++row)
        any = _mm_or_si128(any, _mm_loadu_si128(rows + row));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) == 0xFFFF;
}

stbi_uc* DecodeJpeg(const std::string& encoded, int& width, int& height)
{
    stbi__context context;
    stbi__start_mem(&context, reinterpret_cast<const stbi_uc*>(encoded.data()), static_cast<int>(encoded.size()));
    auto* jpeg = static_cast<stbi__jpeg*>(stbi__malloc(sizeof(stbi__jpeg)));
    if (jpeg == nullptr)
        return nullptr;
    jpeg->s = &context;
    stbi__setup_jpeg(jpeg);
    jpeg->idct_block_kernel = InverseDctBlock;
    int channels = 0;
    stbi_uc* pixels = load_jpeg_image(jpeg, &width, &height, &channels, 4);
    STBI_FREE(jpeg);
    return pixels;
}

}  // namespace

void InverseDctBlock(std::uint8_t* out, int stride, short coefficients[64])
{
    if (!OnlyDc(coefficients)) {
        stbi__idct_simd(out, stride, coefficients);
        return;
    }
    const __m128i value = _mm_set1_epi8(static_cast<char>(FlatBlockValue(coefficients[0])));
    for (int row = 0; row < 8; ++row)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + row * stride), value);
}

void FullInverseDctBlock(std::uint8_t* out, int stride, short coefficients[64])
{
    stbi__idct_simd(out, stride, coefficients);
}

void FramePixelsFree::operator()(std::uint8_t* pixels) const
{
    stbi_image_free(pixels);
}

void RgbaToOpaqueBgra(std::uint8_t* pixels, std::size_t count)
{
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t index = 0;
    for (; index + 4 <= count; index += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + index * 4);
        const __m128i rgba = _mm_loadu_si128(at);
        const __m128i ends = _mm_and_si128(rgba, redBlue);   // red in byte 0, blue in byte 2
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(ends, 16), _mm_srli_epi32(ends, 16));
        _mm_storeu_si128(at, _mm_or_si128(_mm_or_si128(swapped, _mm_and_si128(rgba, green)), opaque));
    }
    for (; index < count; ++index) {
        std::uint8_t* pixel = pixels + index * 4;
        const std::uint8_t red = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = red;
        pixel[3] = 0xFF;
    }
}

bool DecodeFrameImage(const std::string& encoded, FrameImage& image)
{
    if (encoded.empty() || encoded.size() > 0x7FFFFFFF)
        return false;
    int width = 0, height = 0, channels = 0;
    const bool jpeg = encoded.size() >= 2 && encoded[0] == '\xFF' && encoded[1] == '\xD8';
    stbi_uc* pixels = jpeg ? DecodeJpeg(encoded, width, height)
                           : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()),
                                                   static_cast<int>(encoded.size()), &width, &height, &channels, 4);
    if (pixels == nullptr)
        return false;
    RgbaToOpaqueBgra(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    image.width = width;
    image.height = height;
    image.bgra.reset(pixels);
    return true;
}

}  // namespace devtools
