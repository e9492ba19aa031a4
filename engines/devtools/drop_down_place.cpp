#include "engines/devtools/drop_down_place.h"

#include <algorithm>

namespace devtools {

ScreenBox DropDownPlace(const ScreenBox& anchor, const ScreenBox& workArea, int itemCount, int itemHeight,
                        int contentWidth, int borders)
{
    const int rows = std::max(1, std::min(itemCount, kDropDownRows));
    int height = rows * std::max(1, itemHeight) + borders;
    const int roomBelow = workArea.bottom - anchor.bottom;
    const int roomAbove = anchor.top - workArea.top;
    const bool below = height <= roomBelow || roomBelow >= roomAbove;
    // Never taller than the side it opens to; never none at all.
    height = std::max(std::min(height, below ? roomBelow : roomAbove), std::max(1, itemHeight) + borders);
    const int width = std::min(std::max(anchor.right - anchor.left, contentWidth), workArea.right - workArea.left);
    // Kept on the screen across, as far as it goes.
    int left = std::min(anchor.left, workArea.right - width);
    left = std::max(left, workArea.left);
    const int top = below ? anchor.bottom : anchor.top - height;
    return {left, top, left + width, top + height};
}

ScreenBox PickerPlace(const ScreenBox& anchor, const ScreenBox& workArea, int width, int height)
{
    const bool fitsBelow = anchor.bottom + height <= workArea.bottom;
    const bool fitsAbove = anchor.top - height >= workArea.top;
    int top = fitsBelow || !fitsAbove ? anchor.bottom : anchor.top - height;
    // Fitting neither side, it stays on the screen over its element.
    top = std::max(std::min(top, workArea.bottom - height), workArea.top);
    int left = std::min(anchor.left, workArea.right - width);
    left = std::max(left, workArea.left);
    return {left, top, left + width, top + height};
}

}  // namespace devtools
