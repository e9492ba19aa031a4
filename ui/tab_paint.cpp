#include "ui/tab_paint.h"

#include "tabs/tab_set.h"
#include "ui/control_proc.h"
#include "ui/support/paint_pieces.h"
#include "ui/support/scaling.h"

#include <commctrl.h>

#include <vector>

namespace {

// A copy of the tab row as the control last painted it, under its children
// too, kept for the children that draw the row behind them: a themed "X"
// button asks its parent to print itself into the button's corners, and
// the control would draw every item of its row for that. The copy answers
// for every pixel it holds that has not been marked for painting again
// since: what changes the row's look marks it to be painted, and painting
// it renews the copy.
struct RowBackdrop {
    HWND control = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    HRGN held = nullptr;   // what the copy holds that is still current
};

RowBackdrop backdrop;

void ReleaseBackdrop()
{
    if (backdrop.dc != nullptr && backdrop.previousBitmap != nullptr)
        SelectObject(backdrop.dc, backdrop.previousBitmap);
    if (backdrop.bitmap != nullptr)
        DeleteObject(backdrop.bitmap);
    if (backdrop.dc != nullptr)
        DeleteDC(backdrop.dc);
    if (backdrop.held != nullptr)
        DeleteObject(backdrop.held);
    backdrop = RowBackdrop();
}

// A copy of width x height pixels for control, in the screen's format;
// false when none could be made.
bool PrepareBackdrop(HWND control, HDC screen, int width, int height)
{
    const int bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    if (backdrop.dc != nullptr && backdrop.control == control && backdrop.width == width &&
        backdrop.height == height && backdrop.bitsPerPixel == bitsPerPixel)
        return true;
    ReleaseBackdrop();
    if (width <= 0 || height <= 0)
        return false;
    backdrop.dc = CreateCompatibleDC(screen);
    backdrop.bitmap = CreateCompatibleBitmap(screen, width, height);
    backdrop.held = CreateRectRgn(0, 0, 0, 0);
    if (backdrop.dc == nullptr || backdrop.bitmap == nullptr || backdrop.held == nullptr) {
        ReleaseBackdrop();
        return false;
    }
    backdrop.previousBitmap = SelectObject(backdrop.dc, backdrop.bitmap);
    backdrop.control = control;
    backdrop.width = width;
    backdrop.height = height;
    backdrop.bitsPerPixel = bitsPerPixel;
    return true;
}

// How far down the row's copy reaches: twice the row's height, so that it
// takes the strip of the page's border under the row in the same paint.
int RowCopyBottom(int rowBottom) { return 2 * rowBottom; }

// Whether every pixel of box is held by the copy and not marked since. A
// control that does not clip its children may have a child paint take
// away what the control had to paint under it, unpainted: its copy holds
// nothing then.
bool BackdropHolds(HWND control, const RECT& box)
{
    if (backdrop.control != control || backdrop.held == nullptr || IsRectEmpty(&box) ||
        (GetWindowLongA(control, GWL_STYLE) & WS_CLIPCHILDREN) == 0)
        return false;
    HRGN missing = CreateRectRgnIndirect(&box);
    HRGN marked = CreateRectRgn(0, 0, 0, 0);
    bool holds = false;
    if (missing != nullptr && marked != nullptr) {
        const bool heldWhole = CombineRgn(missing, missing, backdrop.held, RGN_DIFF) == NULLREGION;
        const int markedKind = GetUpdateRgn(control, marked, FALSE);
        holds = heldWhole && markedKind != ERROR && (markedKind == NULLREGION || !RectInRegion(marked, &box));
    }
    if (missing != nullptr)
        DeleteObject(missing);
    if (marked != nullptr)
        DeleteObject(marked);
    return holds;
}

void AddRectsToRegion(HRGN region, const std::vector<RECT>& rects)
{
    for (const RECT& rect : rects) {
        if (HRGN part = CreateRectRgnIndirect(&rect)) {
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
    }
}

// A tab control's update region that would take more paints than this is
// painted whole.
constexpr std::size_t kMostTabPaints = 16;

// Where the tabs' pages show on the tab control, in its client pixels.
std::vector<RECT> ShownPagesOn(HWND tabControl)
{
    std::vector<RECT> pages;
    for (HWND page : clsWKE.ViewWindows) {
        RECT rect;
        if (page == nullptr || GetParent(page) != tabControl || !IsWindowVisible(page) || !GetWindowRect(page, &rect))
            continue;
        MapWindowPoints(HWND_DESKTOP, tabControl, reinterpret_cast<POINT*>(&rect), 2);
        pages.push_back(rect);
    }
    return pages;
}

// Whether the control draws itself in the visual style, its page then one
// stretched border image. Asked of the library comctl32 has loaded for it,
// so the program imports nothing more.
bool DrawnInVisualStyle(HWND control)
{
    typedef HANDLE(WINAPI * WindowThemeFunction)(HWND);
    HMODULE uxtheme = GetModuleHandleA("uxtheme.dll");
    FARPROC found = uxtheme != nullptr ? GetProcAddress(uxtheme, "GetWindowTheme") : nullptr;
    if (found == nullptr)
        return false;
    auto windowTheme = reinterpret_cast<WindowThemeFunction>(reinterpret_cast<void*>(found));
    return windowTheme(control) != nullptr;
}

// How far inside its display area the plain middle of a page starts, in
// design units: clear of the corners and edges of the page's border image.
constexpr float kPlainMiddleInset = 8;

// The tab control's page area, in its client pixels: above it lies the
// tab row.
RECT PageAreaOf(HWND tabControl, const ControlData* record)
{
    RECT pageArea = {};
    GetClientRect(tabControl, &pageArea);
    PassOn(tabControl, record, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pageArea));
    return pageArea;
}

// Limits what dc draws to the rectangles given.
void ClipTo(HDC dc, const std::vector<RECT>& rects)
{
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (clip == nullptr)
        return;
    AddRectsToRegion(clip, rects);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
}

// The middle of the tab control's page, in its client pixels; empty when
// the control is too small to have one.
RECT PlainMiddleOf(HWND tabControl, const ControlData* record)
{
    RECT middle = PageAreaOf(tabControl, record);
    InflateRect(&middle, -static_cast<int>(DesignToPixelsX(kPlainMiddleInset)),
                -static_cast<int>(DesignToPixelsY(kPlainMiddleInset)));
    if (middle.right <= middle.left || middle.bottom <= middle.top)
        SetRectEmpty(&middle);
    return middle;
}

// The middle of a page that no tab's page covers, as the control paints
// it, at a fraction of the cost: one column of it painted by the control
// into a bitmap, erased and painted as on the screen, then repeated across.
// The middle of the border image is stretched on its own, the same in
// every column (plain, or shaded from top to bottom).
void PaintPlainMiddle(HWND window, const ControlData* record, HDC dc, const RECT& middle)
{
    RECT client = {};
    GetClientRect(window, &client);
    const int column = (middle.left + middle.right) / 2;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 1, client.bottom);
    if (memory != nullptr && bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        SetWindowOrgEx(memory, column, 0, nullptr);
        PassOn(window, record, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
        PassOn(window, record, WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
        SetWindowOrgEx(memory, 0, 0, nullptr);
        ClipTo(dc, {middle});
        const int mode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, middle.left, middle.top, middle.right - middle.left, middle.bottom - middle.top, memory, 0,
                   middle.top, 1, middle.bottom - middle.top, SRCCOPY);
        SetStretchBltMode(dc, mode);
        SelectObject(memory, previous);
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    if (memory != nullptr)
        DeleteDC(memory);
}

// The tab row's share of a paint, drawn by the control into the copy,
// under the children too, and from there onto the screen, where they clip
// it. Without a copy the control draws straight onto the screen.
void PaintRow(HWND window, const ControlData* record, HDC dc, const std::vector<RECT>& row, int width, int height)
{
    if (!PrepareBackdrop(window, dc, width, height)) {
        ClipTo(dc, row);
        PassOn(window, record, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        return;
    }
    ClipTo(backdrop.dc, row);
    PassOn(window, record, WM_ERASEBKGND, reinterpret_cast<WPARAM>(backdrop.dc), 0);
    PassOn(window, record, WM_PAINT, reinterpret_cast<WPARAM>(backdrop.dc), 0);
    SelectClipRgn(backdrop.dc, nullptr);
    for (const RECT& piece : row)
        BitBlt(dc, piece.left, piece.top, piece.right - piece.left, piece.bottom - piece.top, backdrop.dc, piece.left,
               piece.top, SRCCOPY);
    AddRectsToRegion(backdrop.held, row);
}

}  // namespace

// The themed tab control draws its page's border by stretching one image
// over the whole page, at a cost that grows with its clip box rather than
// with what shows: under Wine about 0.8 s for a maximised window, even when
// a tab's page covers all but the border, and every message waits behind
// it. Painted piece by piece, each piece clipped to a rectangle that no
// page covers, the control draws only what shows; the pages paint
// themselves, and the middle of a page that none covers is repeated from
// one column of it. What is to be painted of the tab row is painted in one
// pass, as each pass draws every item.
LRESULT PaintTabControl(HWND window, const ControlData* record)
{
    std::vector<std::vector<RECT>> groups;
    std::vector<RECT> covered = ShownPagesOn(window);
    RECT middle = {};
    RECT client = {};
    GetClientRect(window, &client);
    const int rowBottom = PageAreaOf(window, record).top;
    bool known = false;
    if (HRGN update = CreateRectRgn(0, 0, 0, 0)) {
        known = GetUpdateRgn(window, update, FALSE) != ERROR;
        if (known && covered.empty() && DrawnInVisualStyle(window)) {
            middle = PlainMiddleOf(window, record);
            if (!IsRectEmpty(&middle) && RectInRegion(update, &middle))
                covered.push_back(middle);
            else
                SetRectEmpty(&middle);
        }
        if (known)
            groups = PaintGroups(PiecesToPaint(update, covered), rowBottom, RowCopyBottom(rowBottom));
        // The whole update region is taken as painted now, some of it
        // under pages where nothing is drawn: of it the copy holds only
        // what the row's share of this paint draws into it again.
        if (known && backdrop.control == window)
            CombineRgn(backdrop.held, backdrop.held, update, RGN_DIFF);
        DeleteObject(update);
    }
    if (!known || groups.size() > kMostTabPaints) {
        ForgetRowBackdrop(window);
        return PassOn(window, record, WM_PAINT, 0, 0);
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc != nullptr) {
        for (const std::vector<RECT>& group : groups) {
            if (group.front().top < rowBottom) {
                PaintRow(window, record, dc, group, client.right, RowCopyBottom(rowBottom));
                continue;
            }
            ClipTo(dc, group);
            PassOn(window, record, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        }
        if (!IsRectEmpty(&middle))
            PaintPlainMiddle(window, record, dc, middle);
        SelectClipRgn(dc, nullptr);
    }
    EndPaint(window, &paint);
    return 0;
}

bool PrintFromRowBackdrop(HWND tabControl, HDC dc)
{
    // The copy is laid pixel for pixel where the DC's clip box is, so the
    // DC must map its units one to one.
    RECT box = {};
    if (dc == nullptr || GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) != GM_COMPATIBLE)
        return false;
    const int clip = GetClipBox(dc, &box);
    if (clip == NULLREGION)
        return true;   // nothing of it shows
    if (clip != SIMPLEREGION && clip != COMPLEXREGION)
        return false;
    if (!BackdropHolds(tabControl, box))
        return false;
    return BitBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, backdrop.dc, box.left, box.top,
                  SRCCOPY) != FALSE;
}

void ForgetRowBackdrop(HWND tabControl)
{
    if (backdrop.control == tabControl)
        ReleaseBackdrop();
}
