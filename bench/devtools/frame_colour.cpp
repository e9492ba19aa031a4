/*
 * Decodes the Base64 text to image bytes, has a file-private stb_image unpack the whole picture,
 * and reads one pixel from it.
 */
#include "bench/devtools/frame_colour.h"

#include "engines/devtools/base64.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

// On false, colour keeps the caller's value.
bool FrameCentreColour(const std::string& base64, COLORREF& colour)
{
    std::string encoded;
    if (!devtools::Base64Decode(base64, encoded))
        return false;
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgb = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()),
                                         static_cast<int>(encoded.size()), &width, &height, &channels, 3);
    if (rgb == nullptr)
        return false;
    // Rows lie unpadded, three bytes a pixel: 1200x700 gives (350 * 1200 + 600) * 3 = byte
    // 1261800.
    const stbi_uc* pixel = rgb + (static_cast<std::size_t>(height / 2) * width + width / 2) * 3;
    colour = RGB(pixel[0], pixel[1], pixel[2]);
    stbi_image_free(rgb);
    return true;
}
