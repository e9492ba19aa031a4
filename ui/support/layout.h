// Where everything of the main window goes, as arithmetic: values in,
// values out. Nothing here asks a window or a device; the scale factors
// are handed in.
#pragma once

#include <windows.h>

#include <cstdint>

// Every placement: a position in the parent's client pixels and a size.
struct Placement {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    bool operator==(const Placement& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The factors that turn design units (pixels of a 96-DPI display) into
// pixels, one an axis.
struct ScaleFactors {
    float x;
    float y;
};

// A design value in pixels under a factor, rounded halves to even.
int DesignPixels(float factor, float designValue);

// The main window's outer size, from its design size of 776 x 516 units.
SIZE MainWindowPixelSize(const ScaleFactors& scale);

// The window's origin centred on a screen, halving towards zero.
POINT CentredOrigin(int screenWidth, int screenHeight, int width, int height);

// A control designed at x, and yBelowToolbar under the toolbar's pixel
// height (the sum converted as one design value), with its design size.
Placement ControlPlacement(float x, float yBelowToolbar, float width, float height, int toolbarHeight,
                           const ScaleFactors& scale);

// Where the size handler puts the controls for a client area.
struct MainWindowLayout {
    Placement addressBox;
    POINT goButton;
    Placement tabControl;
};
MainWindowLayout LayOutMainWindow(int clientWidth, int clientHeight, int toolbarHeight, int goWidth, int goHeight);

// The page area of a tab control with the given client rectangle.
Placement PageRectFromClient(const RECT& client);

// The top-left corner of a tab's close button for its item rectangle:
// 25 pixels left of its right edge, 2 below its top.
POINT CloseButtonOrigin(const RECT& item);
constexpr int kCloseButtonSize = 20;

// The tab row of a tab control: its client rectangle down to the top of the
// page area (where the row's lowest line meets the page border).
RECT TabRowRect(const RECT& client, int pageAreaTop);

// What a tab control repaints when one item changes its look (selected or
// not, new): the item widened by what a selected item grows on each side,
// from the top of the row down to the page area, where a selected item
// breaks the border line under it.
RECT ItemRepaintColumn(const RECT& item, int pageAreaTop);
