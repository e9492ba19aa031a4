/*
 * Encodes raw pixels to JPEG or PNG in memory and decodes such files back. With stb's file
 * functions compiled out, both encoders collect their output through Append, and the decoder reads
 * straight from the string.
 */
#include "tests/engine/support/image_files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

// Built with -mstackrealign, as the engine's decoder is.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_MINGW_ENABLE_SSE2
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

// The writer may call this several times for one image, so each piece goes on the end of the
// string behind context.
void Append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodeJpeg(const std::vector<std::uint8_t>& rgba, int width, int height, int quality)
{
    std::string file;
    stbi_write_jpg_to_func(Append, &file, width, height, 4, rgba.data(), quality);
    return file;
}

std::string EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height, int channels)
{
    std::string file;
    // The last argument is the row stride, so rows must be packed without padding: 10 pixels of 3
    // channels take 30 bytes.
    stbi_write_png_to_func(Append, &file, width, height, channels, pixels.data(), width * channels);
    return file;
}

std::vector<std::uint8_t> DecodeWithStbImage(const std::string& file, int& width, int& height)
{
    int channels = 0;
    // The final 4 forces four channels whatever the file holds, which the copy below relies on: 2
    // × 3 pixels give 24 bytes.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                            static_cast<int>(file.size()), &width, &height, &channels, 4);
    if (pixels == nullptr)
        return std::vector<std::uint8_t>();
    std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return rgba;
}
