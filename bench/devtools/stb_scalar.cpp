/*
 * Decodes JPEG or PNG bytes into four-channel pixels with its own copy of stb_image, built without
 * SIMD and kept static so its symbols cannot clash with another copy's at link time.
 */
#include "bench/devtools/stb_variant.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_SIMD
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

std::uint8_t* DecodeRgbaScalar(const std::string& encoded, int& width, int& height)
{
    int channels = 0;
    return stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()), static_cast<int>(encoded.size()),
                                 &width, &height, &channels, 4);
}

void FreeRgba(std::uint8_t* pixels)
{
    stbi_image_free(pixels);
}
