// A window's update region less what its children cover, in rectangles.
#include <gtest/gtest.h>

#include "ui/support/paint_pieces.h"

#include <vector>

namespace {

// Right and bottom are exclusive, as in Win32 rectangles, so the plain differences are the width
// and height.
long Area(const RECT& rect) { return (rect.right - rect.left) * (rect.bottom - rect.top); }

// IntersectRect reports an empty intersection as FALSE, so rectangles that only share an edge,
// like the two pages side by side, do not overlap.
bool Overlap(const RECT& a, const RECT& b)
{
    RECT both;
    return IntersectRect(&both, &a, &b) != FALSE;
}

TEST(PaintPieces, WhatNoChildCoversIsLeftInRectangles)
{
    const RECT whole = {0, 0, 800, 600};
    const RECT page = {2, 30, 796, 597};   // a tab's page on a tab control of 800 x 600
    // A page inside the whole area leaves at most four strips: 24000 above, 2400 below, 1134 to
    // the left and 2268 to the right, together 29802, which is 800 * 600 - 794 * 567.
    const struct {
        const char* name;
        std::vector<RECT> update;   // the union of these
        std::vector<RECT> covered;
        long area;                  // of what is left
        std::size_t most;           // pieces at most
    } cases[] = {
        {"nothing covered", {whole}, {}, 800 * 600, 1},
        {"a page leaves its frame", {whole}, {page}, 800 * 600 - 794 * 567, 4},
        {"the tab row and the page just uncovered", {{0, 0, 800, 26}, page}, {page}, 800 * 26, 1},
        {"all of it under the page", {{100, 100, 300, 300}}, {page}, 0, 0},
        {"the page, then the same page again", {whole}, {page, page}, 800 * 600 - 794 * 567, 4},
        {"two pages side by side", {whole}, {{0, 0, 400, 600}, {400, 0, 800, 600}}, 0, 0},
        {"a cover outside the update", {{0, 0, 100, 100}}, {{200, 200, 300, 300}}, 100 * 100, 1},
        {"an empty update", {{0, 0, 0, 0}}, {page}, 0, 0},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        // Starts as an empty region and grows by each rectangle; the parts can be deleted at once
        // because CombineRgn copies them.
        HRGN update = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& rect : check.update) {
            HRGN part = CreateRectRgnIndirect(&rect);
            CombineRgn(update, update, part, RGN_OR);
            DeleteObject(part);
        }
        const std::vector<RECT> pieces = PiecesToPaint(update, check.covered);
        long area = 0;
        for (const RECT& piece : pieces) {
            area += Area(piece);
            for (const RECT& cover : check.covered)
                EXPECT_FALSE(Overlap(piece, cover)) << "a piece lies under a child";
            // True as soon as part of the piece lies in the region; the exact extent is checked by
            // the summed area below.
            EXPECT_TRUE(RectInRegion(update, &piece)) << "a piece outside the update";
        }
        EXPECT_EQ(area, check.area);
        EXPECT_LE(pieces.size(), check.most);
        DeleteObject(update);
    }
    // A null region yields no pieces, even with a cover given.
    EXPECT_TRUE(PiecesToPaint(nullptr, {page}).empty());
}

}  // namespace
