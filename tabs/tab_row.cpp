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

// Where every item stands; an item off the row has an empty rectangle.
std::vector<RECT> ItemRects(HWND tabControl)
{
    const LRESULT count = SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0);
    std::vector<RECT> items;
    for (LRESULT item = 0; item < count; ++item)
        items.push_back(ItemRect(tabControl, item));
    return items;
}

bool ScrollArrowsShown(HWND tabControl)
{
    char className[32] = {};
    for (HWND child = GetWindow(tabControl, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && GetClassNameA(child, className, sizeof className) &&
            lstrcmpiA(className, UPDOWN_CLASSA) == 0)
            return true;
    }
    return false;
}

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
    : tabControl_(tabControl), waiting_(CreateRectRgn(0, 0, 0, 0)), items_(ItemRects(tabControl)),
      arrowsShown_(ScrollArrowsShown(tabControl))
{
    if (waiting_ != nullptr)
        GetUpdateRgn(tabControl_, waiting_, FALSE);
}

TabRowRepaint::~TabRowRepaint()
{
    if (waiting_ != nullptr)
        DeleteObject(waiting_);
}

void TabRowRepaint::LimitTo(std::initializer_list<LRESULT> changedItems)
{
    if (waiting_ == nullptr || !ClipsChildren(tabControl_) || ScrollArrowsShown(tabControl_) != arrowsShown_)
        return;
    const std::vector<RECT> now = ItemRects(tabControl_);
    std::vector<RECT> columns;
    const std::size_t itemCount = std::max(now.size(), items_.size());
    std::size_t stayed = 0;
    for (std::size_t item = 0; item < itemCount; ++item) {
        const bool before = item < items_.size();
        const bool after = item < now.size();
        const bool named = std::find(changedItems.begin(), changedItems.end(), static_cast<LRESULT>(item)) !=
                           changedItems.end();
        if (before && after && SameRect(items_[item], now[item]) && !named) {
            ++stayed;
            continue;
        }
        if (before)
            columns.push_back(items_[item]);
        if (after)
            columns.push_back(now[item]);
    }
    // Nothing of the row stayed in place: it is all to be painted anyway.
    if (stayed == 0)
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
        for (const RECT& item : columns)
            AddRectToRegion(repaint, ItemRepaintColumn(item, pageAreaTop));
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
