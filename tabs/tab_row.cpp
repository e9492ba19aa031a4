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

bool ClipsChildren(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_CLIPCHILDREN) != 0; }

int PageAreaTop(HWND tabControl, const RECT& client)
{
    RECT pageArea = client;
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
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

}  // namespace

void ClipTabChildren(HWND tabControl)
{
    if (IsWindow(tabControl) && !ClipsChildren(tabControl))
        SetWindowLongA(tabControl, GWL_STYLE, GetWindowLongA(tabControl, GWL_STYLE) | WS_CLIPCHILDREN);
}

TabRowRepaint::TabRowRepaint(HWND tabControl)
    : tabControl_(tabControl), waiting_(CreateRectRgn(0, 0, 0, 0)),
      itemCount_(SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0))
{
    if (waiting_ != nullptr)
        GetUpdateRgn(tabControl_, waiting_, FALSE);
    if (itemCount_ > 0) {
        firstItem_ = ItemRect(tabControl_, 0);
        lastItem_ = ItemRect(tabControl_, itemCount_ - 1);
    }
}

TabRowRepaint::~TabRowRepaint()
{
    if (waiting_ != nullptr)
        DeleteObject(waiting_);
}

bool TabRowRepaint::RowStayed() const
{
    return itemCount_ > 0 && SameRect(ItemRect(tabControl_, 0), firstItem_) &&
           SameRect(ItemRect(tabControl_, itemCount_ - 1), lastItem_);
}

void TabRowRepaint::LimitTo(std::initializer_list<LRESULT> changedItems)
{
    if (waiting_ == nullptr || !ClipsChildren(tabControl_) || !RowStayed())
        return;
    RECT client = {};
    GetClientRect(tabControl_, &client);
    const int pageAreaTop = PageAreaTop(tabControl_, client);
    const RECT row = TabRowRect(client, pageAreaTop);

    HRGN repaint = CreateRectRgn(0, 0, 0, 0);
    HRGN rowRegion = CreateRectRgnIndirect(&row);
    if (repaint != nullptr && rowRegion != nullptr) {
        GetUpdateRgn(tabControl_, repaint, FALSE);
        CombineRgn(repaint, repaint, rowRegion, RGN_DIFF);
        CombineRgn(repaint, repaint, waiting_, RGN_OR);
        const LRESULT itemCount = SendMessageA(tabControl_, TCM_GETITEMCOUNT, 0, 0);
        for (LRESULT item : changedItems) {
            if (item >= 0 && item < itemCount)
                AddRectToRegion(repaint, ItemRepaintColumn(ItemRect(tabControl_, item), pageAreaTop));
        }
        // The control clips its children, so neither touches them.
        ValidateRect(tabControl_, nullptr);
        InvalidateRgn(tabControl_, repaint, TRUE);
    }
    if (rowRegion != nullptr)
        DeleteObject(rowRegion);
    if (repaint != nullptr)
        DeleteObject(repaint);
}

void RepaintChildrenOverPaint(HWND tabControl, const std::vector<HWND>& pages)
{
    // A control that paints over its children has them repainted anyway.
    if (!ClipsChildren(tabControl))
        return;
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    if (update == nullptr)
        return;
    if (GetUpdateRgn(tabControl, update, FALSE) > NULLREGION) {
        for (HWND child = GetWindow(tabControl, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child) || std::find(pages.begin(), pages.end(), child) != pages.end())
                continue;
            const RECT place = RectInParent(child, tabControl);
            if (RectInRegion(update, &place))
                RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
        }
    }
    DeleteObject(update);
}
