/*
 * Encodes raw pixels as JPEG or PNG in memory: stb_image_write hands the file to Append piece by
 * piece, and the pieces collect in the string that is returned.
 */
#include "tests/engine/support/image_files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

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
    // Rows follow each other without padding: 10 pixels of 4 channels make 40 bytes.
    stbi_write_png_to_func(Append, &file, width, height, channels, pixels.data(), width * channels);
    return file;
}
