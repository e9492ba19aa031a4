// A window's update region less what its children cover, in rectangles,
// and those grouped into paints.
#include <gtest/gtest.h>

#include "ui/support/paint_pieces.h"

#include <vector>

namespace {

// Right and bottom are exclusive, as in any RECT, so no 1 is added: {0, 0, 800, 26} gives 800 * 26
// = 20800, and an empty rectangle gives 0.
long Area(const RECT& rect) { return (rect.right - rect.left) * (rect.bottom - rect.top); }

bool Overlap(const RECT& a, const RECT& b)
{
    RECT both;
    // IntersectRect answers FALSE for rectangles that only share an edge, so a piece may touch a
    // cover without counting as under it.
    return IntersectRect(&both, &a, &b) != FALSE;
}

TEST(PaintPieces, WhatNoChildCoversIsLeftInRectangles)
{
    const RECT whole = {0, 0, 800, 600};
    // 796 - 2 = 794 wide and 597 - 30 = 567 high, hence the 794 * 567 taken off in the cases
    // below.
    const RECT page = {2, 30, 796, 597};   // a tab's page on a tab control of 800 x 600
    const struct {
        const char* name;
        std::vector<RECT> update;   // the union of these
        std::vector<RECT> covered;
        long area;                  // of what is left
        // A bound, not an exact list, so the cutting may differ: the frame round the page fits in
        // four pieces, one a side.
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
        // CombineRgn needs a destination region that already exists, so the union starts from an
        // empty one.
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
            EXPECT_TRUE(RectInRegion(update, &piece)) << "a piece outside the update";
        }
        // The sum catches both gaps and pieces counted twice. Covering the same page twice must
        // still leave 480000 - 450198 = 29802.
        EXPECT_EQ(area, check.area);
        EXPECT_LE(pieces.size(), check.most);
        // The region stays the test's own: it is still read after PiecesToPaint returns, and freed
        // here once per case.
        DeleteObject(update);
    }
    EXPECT_TRUE(PiecesToPaint(nullptr, {page}).empty());
}

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
    // Checked first, so that the loop below never indexes past the end of b.
    if (a.size() != b.size())
        return false;
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (EqualRect(&a[index], &b[index]) == FALSE)
            return false;
    }
    return true;
}

// What starts in the tab row (above 26 here) is painted in one pass, down
// to the bottom of the row's copy (52); a piece reaching further is cut at
// the row's bottom. Everything else is painted piece by piece.
TEST(PaintPieces, TheRowIsPaintedInOnePassAndTheRestPieceByPiece)
{
    // A piece from 0 to 52 stays whole, while one from 0 to 53 becomes 0 to 26 and 26 to 53. A
    // piece starting at 26 is already below the row.
    const int rowBottom = 26, copyBottom = 52;
    const RECT first = {10, 0, 90, 26}, last = {600, 0, 680, 26};
    const RECT rowAndBorder = {0, 0, 800, 34};
    const RECT leftEdge = {0, 30, 2, 597};
    const struct {
        const char* name;
        std::vector<RECT> pieces;
        // One inner list per paint, in order: the row's group comes first even when its piece was
        // given after another.
        std::vector<std::vector<RECT>> groups;
    } cases[] = {
        {"nothing", {}, {}},
        {"two items' columns", {first, last}, {{first, last}}},
        {"the row with the border under it", {rowAndBorder}, {{rowAndBorder}}},
        {"a page's edge first, then an item", {leftEdge, first}, {{first}, {leftEdge}}},
        {"a column down the whole control", {{300, 0, 310, 597}}, {{{300, 0, 310, 26}}, {{300, 26, 310, 597}}}},
        {"below the row only", {leftEdge, {796, 30, 800, 597}}, {{leftEdge}, {{796, 30, 800, 597}}}},
        {"from the row's bottom down", {{0, 26, 800, 40}}, {{{0, 26, 800, 40}}}},
        {"down to the copy's bottom", {{0, 0, 800, 52}}, {{{0, 0, 800, 52}}}},
        {"a line past the copy's bottom", {{0, 0, 800, 53}}, {{{0, 0, 800, 26}}, {{0, 26, 800, 53}}}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        const std::vector<std::vector<RECT>> groups = PaintGroups(check.pieces, rowBottom, copyBottom);
        // Stops the test on a mismatch, since the loop uses the same index into both lists.
        ASSERT_EQ(groups.size(), check.groups.size());
        for (std::size_t index = 0; index < groups.size(); ++index)
            EXPECT_TRUE(SameRects(groups[index], check.groups[index])) << "group " << index;
    }
}

}  // namespace
