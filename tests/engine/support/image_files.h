// JPEG and PNG files made from pixels, as Chromium's frames come, and read
// back by stb_image as shipped: the tests' and the benchmarks' own frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgba holds width × height pixels, red first; alpha is left out of a JPEG.
std::string EncodeJpeg(const std::vector<std::uint8_t>& rgba, int width, int height, int quality);
// channels 3 (red, green, blue) or 4 (and alpha), pixels in that layout.
std::string EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height, int channels);

// A file decoded by stb_image as shipped, with its SSE2 kernels, into red
// first pixels with alpha; empty when it is none stb_image reads.
std::vector<std::uint8_t> DecodeWithStbImage(const std::string& file, int& width, int& height);
