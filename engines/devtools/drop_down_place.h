// Where a drop-down list goes on the screen: below its element, as wide as
// the element or its longest item, as tall as its items up to a limit, and
// above the element when the screen has no room below it. A picker of a
// size of its own goes the same way.
#pragma once

namespace devtools {

struct ScreenBox {
    int left, top, right, bottom;
};

// How many items a drop-down shows before it scrolls, as Windows lists.
constexpr int kDropDownRows = 20;

// anchor: the element's box; workArea: the screen's usable part;
// contentWidth: the widest item with the scroll bar and borders; borders:
// what the list's frame adds to its height.
ScreenBox DropDownPlace(const ScreenBox& anchor, const ScreenBox& workArea, int itemCount, int itemHeight,
                        int contentWidth, int borders);

// A popup of width by height at its element: below it, or above when only
// there it fits, aligned with its start and kept on the screen.
ScreenBox PickerPlace(const ScreenBox& anchor, const ScreenBox& workArea, int width, int height);

}  // namespace devtools
