#include "engines/devtools/frame_image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

namespace devtools {

bool DecodeFrameImage(const std::string& encoded, FrameImage& image)
{
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()),
                                          static_cast<int>(encoded.size()), &width, &height, &channels, 4);
    if (rgba == nullptr)
        return false;
    image.width = width;
    image.height = height;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    image.bgra.resize(pixels * 4);
    for (std::size_t index = 0; index < pixels; ++index) {
        image.bgra[index * 4 + 0] = rgba[index * 4 + 2];
        image.bgra[index * 4 + 1] = rgba[index * 4 + 1];
        image.bgra[index * 4 + 2] = rgba[index * 4 + 0];
        image.bgra[index * 4 + 3] = 0xFF;
    }
    stbi_image_free(rgba);
    return true;
}

}  // namespace devtools
