// Screencast frames: JPEG or PNG bytes decoded into a top-down 32-bit
// bitmap that GDI paints as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devtools {

struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;   // width × height pixels, blue first
};

bool DecodeFrameImage(const std::string& encoded, FrameImage& image);

}  // namespace devtools
