// How many clicks a press of a mouse button makes, as Windows counts them:
// a press of the same button within the system's double-click time and
// inside its double-click rectangle around the previous press is one more
// click of a series (a double-click selects a word, a triple-click a
// paragraph); a fourth starts a new series.
#pragma once

#include <cstdint>

namespace devtools {

struct ClickSeries {
    int button = -1;            // none yet
    std::uint32_t time = 0;     // the message time of the previous press, ms
    int x = 0;
    int y = 0;
    int count = 0;
};

struct DoubleClickLimits {
    std::uint32_t timeMs;   // GetDoubleClickTime()
    int width;              // SM_CXDOUBLECLK: the rectangle around the press
    int height;             // SM_CYDOUBLECLK
};

// The click count of a press of button at (x, y) at time; the series
// remembers it for the next press. Times wrap around as message times do.
int CountPress(ClickSeries& series, int button, std::uint32_t time, int x, int y, const DoubleClickLimits& limits);

}  // namespace devtools
