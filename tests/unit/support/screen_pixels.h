// What a window shows on the screen, read back through a device context.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// The pixels of part of what dc shows, in its coordinates, 32 bits each
// (blue, green, red, unused), row by row from the top; none when part is
// empty or nothing could be read.
std::vector<std::uint32_t> PixelsFrom(HDC dc, const RECT& part);
