// A window's update region less the rectangles its children cover, as the
// rectangles of what is left, for painting them one at a time.
#pragma once

#include <windows.h>

#include <vector>

// The rectangles, in the region's own coordinates, of update less every
// rectangle in covered; none when nothing is left. An empty or null update
// region leaves nothing.
std::vector<RECT> PiecesToPaint(HRGN update, const std::vector<RECT>& covered);
