// stb_image built two more ways beside the engine's own, to measure what
// each step of the engine's frame decoding brings: without SIMD, as the
// engine once had it, and with SSE2 but in memory fresh from the system
// each time.
#pragma once

#include <cstdint>
#include <string>

// Red-first pixels of encoded, freed with FreeRgba; null when it is no frame.
std::uint8_t* DecodeRgbaScalar(const std::string& encoded, int& width, int& height);
std::uint8_t* DecodeRgbaSse2(const std::string& encoded, int& width, int& height);
void FreeRgba(std::uint8_t* pixels);
