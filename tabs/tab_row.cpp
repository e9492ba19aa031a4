/*
 * Narrows what the tab control repaints when its row changes, and marks the controls lying over
 * the row for repainting. A TabRowRepaint works as before and after: its constructor records the
 * update region and item rectangles, the caller changes the row, and LimitTo compares the two
 * states and rebuilds the update region. If the comparison can't be trusted, LimitTo returns early
 * and the control's own larger update region stands. Positions are in the tab control's client
 * coordinates throughout.
 */
#include "tabs/tab_row.h"

#include "ui/support/layout.h"

#include <commctrl.h>

#include <algorithm>

namespace {

RECT ItemRect(HWND tabControl, LRESULT index)
{
    RECT item = {};
    SendMessageA(tabControl, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return item;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// The row's scroll arrows, when shown: their position is the first item
// the row shows.
HWND ShownScrollArrows(HWND tabControl)
{
    HWND arrows = FindWindowExA(tabControl, nullptr, UPDOWN_CLASSA, nullptr);
    return arrows != nullptr && IsWindowVisible(arrows) ? arrows : nullptr;
}

// Gives -1 while no arrows show, so their appearing or vanishing also counts as a moved row in
// RowMoved.
LRESULT RowStart(HWND tabControl)
{
    HWND arrows = ShownScrollArrows(tabControl);
    return arrows != nullptr ? SendMessageA(arrows, UDM_GETPOS32, 0, 0) : -1;
}

bool ClipsChildren(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_CLIPCHILDREN) != 0; }

int PageAreaTop(HWND tabControl, const RECT& client)
{
    RECT pageArea = client;
    // With FALSE the message turns the control's rectangle into its display area, whose top edge
    // is where the row ends.
    SendMessageA(tabControl, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pageArea));
    return pageArea.top;
}

void AddRectToRegion(HRGN region, const RECT& rect)
{
    HRGN part = CreateRectRgnIndirect(&rect);
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
}

// The rectangle of child in its parent's client coordinates.
RECT RectInParent(HWND child, HWND parent)
{
    RECT bounds = {};
    GetWindowRect(child, &bounds);
    // The RECT is mapped as two points, from the screen (nullptr) to the parent.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

}  // namespace

void ClipTabChildren(HWND tabControl)
{
    if (IsWindow(tabControl) && !ClipsChildren(tabControl))
        SetWindowLongA(tabControl, GWL_STYLE, GetWindowLongA(tabControl, GWL_STYLE) | WS_CLIPCHILDREN);
}

// The members are initialised in the order they are declared; the rectangles below depend on
// itemCount_.
TabRowRepaint::TabRowRepaint(HWND tabControl, std::initializer_list<LRESULT> changing)
    : tabControl_(tabControl), waiting_(CreateRectRgn(0, 0, 0, 0)),
      itemCount_(SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0)), rowStart_(RowStart(tabControl))
{
    if (waiting_ != nullptr)
        GetUpdateRgn(tabControl_, waiting_, FALSE);
    if (itemCount_ > 0) {
        firstItem_ = ItemRect(tabControl_, 0);
        lastItem_ = ItemRect(tabControl_, itemCount_ - 1);
    }
    // An index that doesn't exist yet, as for an item about to be added, gets an empty rectangle;
    // ChangedColumns then uses only its new place.
    for (LRESULT item : changing)
        changing_.push_back({item, item >= 0 && item < itemCount_ ? ItemRect(tabControl_, item) : RECT{}});
}

TabRowRepaint::~TabRowRepaint()
{
    if (waiting_ != nullptr)
        DeleteObject(waiting_);
}

// Without items beforehand there is no first item to compare, so that counts as moved. LimitTo
// relies on this: ChangedColumns needs itemCount_ to be at least 1.
bool TabRowRepaint::RowMoved() const
{
    return itemCount_ == 0 || RowStart(tabControl_) != rowStart_ || !SameRect(ItemRect(tabControl_, 0), firstItem_);
}

// Example: item 1 of 4 widens from 60..120 to 60..150, and the last item moves from 180..240 to
// 210..270. Item 1's two places are listed, then a span of 60..270 that covers everything from
// item 1 to the row's old and new ends.
std::vector<RECT> TabRowRepaint::ChangedColumns() const
{
    const LRESULT itemCount = SendMessageA(tabControl_, TCM_GETITEMCOUNT, 0, 0);
    std::vector<RECT> items;
    LRESULT firstChanging = itemCount_;
    for (const ChangingItem& changing : changing_) {
        if (changing.index >= 0 && changing.index < itemCount_)
            items.push_back(changing.before);
        if (changing.index >= 0 && changing.index < itemCount)
            items.push_back(ItemRect(tabControl_, changing.index));
        if (changing.index >= 0)
            firstChanging = std::min(firstChanging, changing.index);
    }
    // Items are laid out left to right: when the formerly last one moved,
    // every item after the first that changed moved with it (a wider or
    // narrower caption), old places and new.
    const bool lastMoved = itemCount_ - 1 >= itemCount || !SameRect(ItemRect(tabControl_, itemCount_ - 1), lastItem_);
    if (lastMoved) {
        // Capped at the formerly last item. If that index is gone after a removal, the span starts
        // from the last item's old rectangle instead.
        const LRESULT from = std::min(firstChanging, itemCount_ - 1);
        RECT span = from < itemCount ? ItemRect(tabControl_, from) : lastItem_;
        for (const RECT& end : {lastItem_, itemCount > 0 ? ItemRect(tabControl_, itemCount - 1) : lastItem_}) {
            span.left = std::min(span.left, end.left);
            span.right = std::max(span.right, end.right);
        }
        // The first changed item may have begun further left before the change; its old left edge
        // must be repainted too.
        for (const ChangingItem& changing : changing_) {
            if (changing.index == from)
                span.left = std::min(span.left, changing.before.left);
        }
        items.push_back(span);
    }
    return items;
}

void TabRowRepaint::LimitTo()
{
    if (waiting_ == nullptr || !ClipsChildren(tabControl_) || RowMoved())
        return;
    const std::vector<RECT> columns = ChangedColumns();
    RECT client = {};
    GetClientRect(tabControl_, &client);
    const int pageAreaTop = PageAreaTop(tabControl_, client);
    const RECT row = TabRowRect(client, pageAreaTop);
    HRGN repaint = CreateRectRgn(0, 0, 0, 0);
    HRGN rowRegion = CreateRectRgnIndirect(&row);
    if (repaint != nullptr && rowRegion != nullptr) {
        // The region now holds the control's own marking as well. Taking the row out keeps the
        // damage elsewhere, and adding waiting_ brings back row damage from before the change.
        GetUpdateRgn(tabControl_, repaint, FALSE);
        CombineRgn(repaint, repaint, rowRegion, RGN_DIFF);
        CombineRgn(repaint, repaint, waiting_, RGN_OR);
        for (const RECT& item : columns)
            AddRectToRegion(repaint, ItemRepaintColumn(item, pageAreaTop));
        // The control clips its children, so neither touches them.
        ValidateRect(tabControl_, nullptr);
        // Invalidating only adds to the update region, so the region had to be emptied first and
        // its contents read before that.
        InvalidateRgn(tabControl_, repaint, TRUE);
    }
    if (rowRegion != nullptr)
        DeleteObject(rowRegion);
    if (repaint != nullptr)
        DeleteObject(repaint);
}

void RepaintChildrenOverPaint(HWND tabControl, const std::vector<HWND>& closeButtons)
{
    // A control that paints over its children has them repainted anyway.
    if (!ClipsChildren(tabControl))
        return;
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    if (update == nullptr)
        return;
    // Both a failed call (ERROR, 0) and an empty region (NULLREGION, 1) end here without
    // repainting.
    if (GetUpdateRgn(tabControl, update, FALSE) > NULLREGION) {
        // The controls are the close buttons and the row's scroll arrows:
        // listed, not looked for among the pages, as each step from one
        // child window to the next is a question to the window server.
        std::vector<HWND> controls = closeButtons;
        // May add a null handle when no arrows show; the loop skips it.
        controls.push_back(ShownScrollArrows(tabControl));
        for (HWND control : controls) {
            if (control == nullptr || GetParent(control) != tabControl || !IsWindowVisible(control))
                continue;
            // The update region is in the tab control's client coordinates, so the control's place
            // must be as well before they are compared.
            const RECT place = RectInParent(control, tabControl);
            if (RectInRegion(update, &place))
                RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
        }
    }
    DeleteObject(update);
}

void RepaintEmptyRow(HWND tabControl)
{
    InvalidateRect(tabControl, nullptr, TRUE);
}
