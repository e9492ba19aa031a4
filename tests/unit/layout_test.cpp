// Where the main window, its controls, the page and the close buttons go:
// pure arithmetic, one table a behaviour.
#include <gtest/gtest.h>

#include "tests/unit/support/placement_output.h"
#include "ui/support/layout.h"

namespace {

// The design size is 776 x 516 and each side is multiplied by the factor of its own axis, the DPI
// over 96. At 110 DPI the products are about 889.17 and 591.25, which become 889 and 591.
TEST(Layout, MainWindowPixelSizeFollowsTheScaleFactors)
{
    const struct {
        const char* name;
        ScaleFactors scale;
        LONG width, height;
    } cases[] = {
        {"96 DPI", {1.0f, 1.0f}, 776, 516},
        {"120 DPI", {1.25f, 1.25f}, 970, 645},
        {"144 DPI", {1.5f, 1.5f}, 1164, 774},
        {"110 DPI as a single", {1.1458333730697632f, 1.1458333730697632f}, 889, 591},
        {"axes apart", {1.5f, 1.0f}, 1164, 516},
    };
    for (const auto& check : cases) {
        SIZE size = MainWindowPixelSize(check.scale);
        EXPECT_EQ(size.cx, check.width) << check.name;
        EXPECT_EQ(size.cy, check.height) << check.name;
    }
}

// The origin is half of the screen size less the window size, cut towards zero. For 1365 and 776
// that is 294.5, so 294; for 1023 and 1164 it is -70.5, so -70, where rounding down would give
// -71. A window larger than the screen keeps its negative origin and is not moved to 0.
TEST(Layout, CentredOriginHalvesTowardsZero)
{
    const struct {
        const char* name;
        int screenWidth, screenHeight, width, height;
        int x, y;
    } cases[] = {
        {"1920 x 1080 at 96 DPI", 1920, 1080, 776, 516, 572, 282},
        {"odd difference", 1365, 768, 776, 516, 294, 126},
        {"wider than the screen", 1023, 768, 1164, 774, -70, -3},
        {"exactly the screen", 776, 516, 776, 516, 0, 0},
        {"one pixel too large", 775, 515, 776, 516, 0, 0},
    };
    for (const auto& check : cases) {
        POINT origin = CentredOrigin(check.screenWidth, check.screenHeight, check.width, check.height);
        EXPECT_EQ(origin.x, check.x) << check.name;
        EXPECT_EQ(origin.y, check.y) << check.name;
    }
}

// The toolbar's height is added to the offset before scaling, so at 1.25 the top is (6 + 40) *
// 1.25. Position and size are each rounded to whole pixels: x is 7.5 and becomes 8, the width is
// 881.25 and becomes 881.
TEST(Layout, DesignedControlsUnderTheToolbarScaleEachAxisOnItsOwn)
{
    const struct {
        const char* name;
        ScaleFactors scale;
        float x, yBelowToolbar, width, height;
        int toolbarHeight;
        Placement expected;
    } cases[] = {
        {"96 DPI", {1.0f, 1.0f}, 6, 6, 705, 32, 40, {6, 46, 705, 32}},
        {"a half rounds to even", {1.25f, 1.25f}, 6, 6, 705, 32, 40, {8, 58, 881, 40}},   // 57.5 -> 58
        {"toolbar and offset scaled as one", {1.5f, 1.5f}, 0, 58, 170, 162, 0, {0, 87, 255, 243}},
        {"axes apart", {1.25f, 1.5f}, 717, 6, 36, 32, 40, {896, 69, 45, 48}},
    };
    for (const auto& check : cases) {
        EXPECT_EQ(ControlPlacement(check.x, check.yBelowToolbar, check.width, check.height, check.toolbarHeight,
                                   check.scale),
                  check.expected)
            << check.name;
    }
}

// GO keeps its size at the right edge, the address box takes the rest of that row at GO's height,
// and the tab control fills what is left below. For 800 x 600 that is 800 - 36 = 764 across and
// 600 - 60 - 32 = 508 down. Nothing is clamped, so a client area that is too small gives negative
// sizes.
TEST(Layout, MainWindowControlsFromClientSizeToolbarAndGoButton)
{
    const struct {
        const char* name;
        int width, height, toolbar, goWidth, goHeight;
        Placement addressBox;
        POINT goButton;
        Placement tabControl;
    } cases[] = {
        {"800 x 600", 800, 600, 60, 36, 32, {0, 60, 764, 32}, {764, 60}, {0, 92, 800, 508}},
        {"no toolbar", 1024, 700, 0, 54, 48, {0, 0, 970, 48}, {970, 0}, {0, 48, 1024, 652}},
        {"minimised: 0 x 0 goes negative", 0, 0, 60, 36, 32, {0, 60, -36, 32}, {-36, 60}, {0, 92, 0, -92}},
        {"narrower than GO", 20, 50, 10, 36, 32, {0, 10, -16, 32}, {-16, 10}, {0, 42, 20, 8}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        MainWindowLayout layout =
            LayOutMainWindow(check.width, check.height, check.toolbar, check.goWidth, check.goHeight);
        EXPECT_EQ(layout.addressBox, check.addressBox);
        EXPECT_EQ(layout.goButton.x, check.goButton.x);
        EXPECT_EQ(layout.goButton.y, check.goButton.y);
        EXPECT_EQ(layout.tabControl, check.tabControl);
    }
}

// The page starts 2 pixels in and 30 down and is 6 narrower and 33 shorter than the client area:
// 800 x 500 gives 794 x 467. The rectangle's own left and top are added to the position but taken
// out of the size.
TEST(Layout, PageFromTheTabControlsClientArea)
{
    const struct {
        const char* name;
        RECT client;
        Placement page;
    } cases[] = {
        {"800 x 500", {0, 0, 800, 500}, {2, 30, 794, 467}},
        {"client not at the origin", {10, 20, 810, 520}, {12, 50, 794, 467}},
        {"smaller than the insets", {0, 0, 4, 20}, {2, 30, -2, -13}},
        {"empty", {0, 0, 0, 0}, {2, 30, -6, -33}},
    };
    for (const auto& check : cases)
        EXPECT_EQ(PageRectFromClient(check.client), check.page) << check.name;
}

// The button sits 25 pixels left of the item's right edge and 2 below its top: 102 - 25 = 77 and 2
// + 2 = 4. An item's left edge has no part in it, so an empty item gives a negative x.
TEST(Layout, CloseButtonFromTheItemRectangle)
{
    const struct {
        RECT item;
        POINT origin;
    } cases[] = {
        {{2, 2, 102, 24}, {77, 4}},
        {{0, 0, 0, 0}, {-25, 2}},
        {{100, 30, 161, 52}, {136, 32}},
    };
    for (const auto& check : cases) {
        POINT origin = CloseButtonOrigin(check.item);
        EXPECT_EQ(origin.x, check.origin.x) << check.item.right;
        EXPECT_EQ(origin.y, check.origin.y) << check.item.top;
    }
    // With this size the button ends 5 pixels short of the item's right edge: 77 + 20 = 97 against
    // 102.
    EXPECT_EQ(kCloseButtonSize, 20);
}

// An item that changes its look repaints with the 2 pixels a selected item
// grows on each side and the edge beside them, from the row's top down to
// the page area, where a selected item breaks the border line.
TEST(Layout, TabRowAndTheColumnOfAChangedItem)
{
    // The column reaches 4 pixels past the item on both sides, so an item from 2 to 61 gives -2 to
    // 65. Its bottom is the top of the page area, not the item's own bottom.
    const struct {
        RECT item;
        int pageAreaTop;
        RECT column;
    } cases[] = {
        {{2, 2, 61, 24}, 30, {-2, 0, 65, 30}},
        {{1123, 2, 1182, 24}, 30, {1119, 0, 1186, 30}},
        {{0, 0, 0, 22}, 28, {-4, 0, 4, 28}},   // an item scrolled off the row
    };
    for (const auto& check : cases) {
        const RECT column = ItemRepaintColumn(check.item, check.pageAreaTop);
        // RECT has no comparison operator, so EqualRect compares and the message spells out the
        // four sides.
        EXPECT_TRUE(EqualRect(&column, &check.column))
            << check.item.left << ": " << column.left << "," << column.top << "," << column.right << ","
            << column.bottom;
    }
    // The row spans the full client width and ends where the page area begins, at 30 here,
    // whatever the client's height of 888.
    const RECT row = TabRowRect(RECT{0, 0, 1600, 888}, 30);
    const RECT expected = {0, 0, 1600, 30};
    EXPECT_TRUE(EqualRect(&row, &expected));
}

}  // namespace
