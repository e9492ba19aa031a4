/*
 * Computes where the main window and its parts go, purely from the numbers passed in and without
 * shared state. Design values pass through DesignPixels under a scale factor, while the insets and
 * margins around tabs and pages are plain pixel counts that are not scaled.
 */
#include "ui/support/layout.h"

#include <cmath>

namespace {

constexpr float kMainWindowDesignWidth = 776.0f;
constexpr float kMainWindowDesignHeight = 516.0f;

constexpr int kPageLeftInset = 2;
constexpr int kPageTopInset = 30;
constexpr int kPageRightInset = 4;
constexpr int kPageBottomInset = 3;
constexpr int kCloseButtonFromRight = 25;
constexpr int kCloseButtonFromTop = 2;
// A selected tab is drawn 2 pixels wider on each side; as much again for
// the edge drawn beside it.
constexpr int kItemRepaintMargin = 4;

}  // namespace

int DesignPixels(float factor, float designValue)
{
    // The product stays a single, as the design units are; the rounding
    // sends halves to the even neighbour.
    const float pixels = factor * designValue;
    // lrint follows the current rounding mode, by default to nearest with ties to even: 2.5 gives
    // 2 and 3.5 gives 4.
    return static_cast<int>(std::lrint(pixels));
}

// At a factor of 1.25 on both axes the window is 970 x 645 pixels.
SIZE MainWindowPixelSize(const ScaleFactors& scale)
{
    SIZE size;
    size.cx = DesignPixels(scale.x, kMainWindowDesignWidth);
    size.cy = DesignPixels(scale.y, kMainWindowDesignHeight);
    return size;
}

POINT CentredOrigin(int screenWidth, int screenHeight, int width, int height)
{
    POINT origin;
    // A window wider than the screen gets a negative origin: (800 - 970) / 2 = -85.
    origin.x = (screenWidth - width) / 2;   // C++ division drops the remainder towards zero
    origin.y = (screenHeight - height) / 2;
    return origin;
}

Placement ControlPlacement(float x, float yBelowToolbar, float width, float height, int toolbarHeight,
                           const ScaleFactors& scale)
{
    Placement place;
    place.x = DesignPixels(scale.x, x);
    // The toolbar's height is scaled along with the offset: height 28 and offset 2 at a factor of
    // 1.5 give 45.
    place.y = DesignPixels(scale.y, static_cast<float>(toolbarHeight) + yBelowToolbar);
    place.width = DesignPixels(scale.x, width);
    place.height = DesignPixels(scale.y, height);
    return place;
}

// The address box and the Go button share one row, and the tab control takes the rest. For a
// client area of 800 x 600, a toolbar of 28 and a button of 60 x 24, the box is 740 wide and the
// tab control starts at 52 with height 548.
MainWindowLayout LayOutMainWindow(int clientWidth, int clientHeight, int toolbarHeight, int goWidth, int goHeight)
{
    MainWindowLayout layout;
    layout.addressBox = {0, toolbarHeight, clientWidth - goWidth, goHeight};
    layout.goButton = {clientWidth - goWidth, toolbarHeight};
    layout.tabControl = {0, toolbarHeight + goHeight, clientWidth, clientHeight - toolbarHeight - goHeight};
    return layout;
}

Placement PageRectFromClient(const RECT& client)
{
    Placement page;
    page.x = client.left + kPageLeftInset;
    page.y = client.top + kPageTopInset;
    // page.x already contains the left inset, so only the right one is still to be taken off: a
    // client width of 800 gives 800 - 2 - 4 = 794.
    page.width = client.right - page.x - kPageRightInset;
    page.height = client.bottom - page.y - kPageBottomInset;
    return page;
}

POINT CloseButtonOrigin(const RECT& item)
{
    return POINT{item.right - kCloseButtonFromRight, item.top + kCloseButtonFromTop};
}

RECT TabRowRect(const RECT& client, int pageAreaTop)
{
    return RECT{client.left, client.top, client.right, pageAreaTop};
}

RECT ItemRepaintColumn(const RECT& item, int pageAreaTop)
{
    return RECT{item.left - kItemRepaintMargin, 0, item.right + kItemRepaintMargin, pageAreaTop};
}
