#include "ui/control_proc.h"

#include "tabs/tab_set.h"
#include "ui/control_ids.h"
#include "ui/handlers.h"
#include "ui/support/control_data.h"
#include "ui/support/paint_pieces.h"
#include "ui/support/scaling.h"

#include <commctrl.h>

#include <vector>

namespace {

// Releases the record with its brush and font and gives the control its own
// procedure back before that procedure sees the WM_DESTROY.
LRESULT OnControlDestroy(HWND window, ControlData* record, WPARAM wParam, LPARAM lParam)
{
    if (record == nullptr)
        return 0;
    if (record->BackBrush != nullptr)
        DeleteObject(record->BackBrush);   // harmless for a system colour brush
    if (record->FontHandle != nullptr)
        DeleteObject(record->FontHandle);
    WNDPROC oldProcedure = record->OldWndProc;
    const bool unicode = IsWindowUnicode(window) != FALSE;
    FreeControlData(record);
    RemovePropA(window, kControlDataProperty);
    ReplaceWindowProcedure(window, oldProcedure, unicode);
    if (unicode)
        CallWindowProcW(oldProcedure, window, WM_DESTROY, wParam, lParam);
    else
        CallWindowProcA(oldProcedure, window, WM_DESTROY, wParam, lParam);
    return 0;
}

HWND FormOfControl(HWND control)
{
    HWND parent = GetParent(control);
    if (parent != nullptr && (GetWindowLongA(parent, GWL_STYLE) & WS_CHILD))
        parent = GetParent(parent);
    return parent;
}

// Sets the edit selection before the control's own focus handling runs and
// remembers the control in its form's record.
void OnControlSetFocus(HWND window, const ControlData* record)
{
    if (record == nullptr)
        return;
    if (record->SelectAllOnFocus != 0)
        SendMessageA(window, EM_SETSEL, 0, -1);
    else
        SendMessageA(window, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    if (ControlData* formRecord = GetControlData(FormOfControl(window)))
        formRecord->FocusControl = window;
}

// The control's own procedure, in the control's own character set: an edit
// control is subclassed as a Unicode window, so its messages go on in
// UTF-16 and no character is lost on the way.
LRESULT PassOn(HWND window, const ControlData* record, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool unicode = IsWindowUnicode(window) != FALSE;
    if (record == nullptr)
        return unicode ? DefWindowProcW(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
    if (unicode)
        return CallWindowProcW(record->OldWndProc, window, message, wParam, lParam);
    return CallWindowProcA(record->OldWndProc, window, message, wParam, lParam);
}

// What the address box and the tab control hand to their handlers; a
// nonzero result would be the message's answer.
std::int32_t OnControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int id = GetDlgCtrlID(window);
    HWND parent = GetParent(window);
    if (id == ID_TABCONTROL1)
        return FRMBROWSER_TABCONTROL1_CUSTOM(parent, window, message, wParam, lParam);
    if (id != ID_ADDRESS)
        return 0;
    switch (message) {
    case WM_KEYUP:     return FRMBROWSER_ADDRESSBOX_WM_KEYUP(parent, window, wParam, lParam);
    case WM_KILLFOCUS: return FRMBROWSER_ADDRESSBOX_WM_KILLFOCUS(parent, window);
    }
    return 0;
}

// A tab control's update region broken into more rectangles than this is
// painted whole.
constexpr std::size_t kMostTabPaintPieces = 16;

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

// The middle of the tab control's page, in its client pixels; empty when
// the control is too small to have one.
RECT PlainMiddleOf(HWND tabControl, const ControlData* record)
{
    RECT middle = {};
    GetClientRect(tabControl, &middle);
    PassOn(tabControl, record, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&middle));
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
        HRGN clip = CreateRectRgnIndirect(&middle);
        SelectClipRgn(dc, clip);
        if (clip != nullptr)
            DeleteObject(clip);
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

// The themed tab control draws its page's border by stretching one image
// over the whole page, at a cost that grows with its clip box rather than
// with what shows: under Wine about 0.8 s for a maximised window, even when
// a tab's page covers all but the border, and every message waits behind
// it. Painted piece by piece, each piece clipped to a rectangle that no
// page covers, the control draws only what shows; the pages paint
// themselves, and the middle of a page that none covers is repeated from
// one column of it.
LRESULT PaintTabControl(HWND window, const ControlData* record)
{
    std::vector<RECT> pieces;
    std::vector<RECT> covered = ShownPagesOn(window);
    RECT middle = {};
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
            pieces = PiecesToPaint(update, covered);
        DeleteObject(update);
    }
    if (!known || pieces.size() > kMostTabPaintPieces)
        return PassOn(window, record, WM_PAINT, 0, 0);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc != nullptr) {
        for (const RECT& piece : pieces) {
            HRGN clip = CreateRectRgnIndirect(&piece);
            SelectClipRgn(dc, clip);
            if (clip != nullptr)
                DeleteObject(clip);
            PassOn(window, record, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        }
        if (!IsRectEmpty(&middle))
            PaintPlainMiddle(window, record, dc, middle);
        SelectClipRgn(dc, nullptr);
    }
    EndPaint(window, &paint);
    return 0;
}

}  // namespace

LRESULT CALLBACK FRMBROWSER_CONTROLPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlData* record = GetControlData(window);
    switch (message) {
    case WM_DESTROY:  return OnControlDestroy(window, record, wParam, lParam);
    case WM_SETFOCUS: OnControlSetFocus(window, record); break;
    }
    if (std::int32_t result = OnControlMessage(window, message, wParam, lParam))
        return result;
    if (message == WM_PAINT && wParam == 0 && record != nullptr && GetDlgCtrlID(window) == ID_TABCONTROL1)
        return PaintTabControl(window, record);
    return PassOn(window, record, message, wParam, lParam);
}
