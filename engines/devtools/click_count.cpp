/*
 * Compares each press with the previous one kept in the caller's ClickSeries, then stores it as
 * the reference for the next, whether or not it continued the series.
 */
#include "engines/devtools/click_count.h"

#include <cstdlib>

namespace devtools {

namespace {

constexpr int kLongestSeries = 3;

}  // namespace

int CountPress(ClickSeries& series, int button, std::uint32_t time, int x, int y, const DoubleClickLimits& limits)
{
    // Unsigned difference: right across the wrap of the tick count.
    const std::uint32_t elapsed = time - series.time;
    // The halves are whole numbers: a width of 5 allows 2 pixels either way.
    const bool continues = series.count > 0 && series.count < kLongestSeries && button == series.button &&
                           elapsed <= limits.timeMs && std::abs(x - series.x) <= limits.width / 2 &&
                           std::abs(y - series.y) <= limits.height / 2;
    series.count = continues ? series.count + 1 : 1;
    series.button = button;
    series.time = time;
    series.x = x;
    series.y = y;
    return series.count;
}

}  // namespace devtools
