/*
 * Shows a list box under or near an anchor rectangle and runs its own message loop until an option
 * is taken or the list is dismissed, then returns the option's index or -1. The list never gets
 * the keyboard, so the loop intercepts key and mouse messages of the whole thread and sends the
 * list what it needs. Every outcome goes through the shared DropDown state: done ends the loop,
 * chosen carries the result. The remaining messages are dispatched as usual, so other windows of
 * the thread keep running meanwhile.
 */
#include "engines/devtools/select_popup.h"

#include "engines/devtools/drop_down_place.h"
#include "ui/support/guards.h"

#include <windowsx.h>

namespace devtools {

namespace {

// State of one open list, living on the stack of ChooseFromDropDown. options points to the
// caller's vector, which must stay unchanged until the loop ends.
struct DropDown {
    HWND list = nullptr;
    HWND activeAtStart = nullptr;
    const std::vector<ListOption>* options = nullptr;
    bool done = false;
    int chosen = -1;
};

// The caller owns the font and deletes it; null leaves the list with its default font.
HFONT MessageFont()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

int WidestLabel(HWND list, HFONT font, const std::vector<ListOption>& options)
{
    WindowDC listDC(list);
    HDC dc = listDC.get();
    if (dc == nullptr)
        return 0;
    // A fresh device context measures with its own default font, so the list's font is selected
    // for measuring and the old one put back before the context is released.
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    for (const ListOption& option : options) {
        SIZE size = {};
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(option.label.c_str()),
                              static_cast<int>(option.label.size()), &size);
        if (size.cx > widest)
            widest = size.cx;
    }
    if (old != nullptr)
        SelectObject(dc, old);
    return widest;
}

// The range test also refuses the -1 that LB_GETCURSEL gives when nothing is marked.
void Choose(DropDown& dropDown, int index)
{
    if (index < 0 || index >= static_cast<int>(dropDown.options->size()) || (*dropDown.options)[index].disabled)
        return;   // a disabled option is not taken; the list stays
    dropDown.chosen = index;
    dropDown.done = true;
}

void Dismiss(DropDown& dropDown)
{
    dropDown.chosen = -1;
    dropDown.done = true;
}

POINT CursorPosition()
{
    POINT screen = {};
    GetCursorPos(&screen);
    return screen;
}

// Measures the whole window, border and scroll bar included, so that a press on the scroll bar
// does not dismiss the list; ItemAt accepts the client area only.
bool OverList(const DropDown& dropDown)
{
    RECT frame = {};
    GetWindowRect(dropDown.list, &frame);
    return PtInRect(&frame, CursorPosition()) != FALSE;
}

int ItemAt(HWND list, POINT screen)
{
    POINT client = screen;
    ScreenToClient(list, &client);
    RECT inside = {};
    GetClientRect(list, &inside);
    if (!PtInRect(&inside, client))
        return -1;
    // The low word names the nearest item even for a point that misses; a nonzero high word tells
    // of the miss.
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
    return HIWORD(hit) != 0 ? -1 : LOWORD(hit);
}

// The keys a Windows drop-down answers: Enter, Alt+Up or Down and F4 take
// the marked option, Esc leaves it, the rest move through the list.
void TakeKey(DropDown& dropDown, const MSG& message)
{
    const WPARAM key = message.wParam;
    const bool alt = message.message == WM_SYSKEYDOWN;
    if (key == VK_RETURN || key == VK_F4 || key == VK_TAB || (alt && (key == VK_UP || key == VK_DOWN))) {
        Choose(dropDown, static_cast<int>(SendMessageW(dropDown.list, LB_GETCURSEL, 0, 0)));
        // On a disabled or missing option Enter leaves the list open, while F4, Tab and Alt with
        // an arrow close it with -1.
        if (!dropDown.done && key != VK_RETURN)
            Dismiss(dropDown);
    } else if (key == VK_ESCAPE) {
        Dismiss(dropDown);
    } else if (!alt) {
        SendMessageW(dropDown.list, WM_KEYDOWN, key, message.lParam);
    }
}

// One message of the list's loop: keys go to the list wherever the
// keyboard is, a press outside the list dismisses it and goes nowhere.
void TakeMessage(DropDown& dropDown, const MSG& message)
{
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        TakeKey(dropDown, message);
        return;
    case WM_CHAR:
        SendMessageW(dropDown.list, WM_CHAR, message.wParam, message.lParam);   // type to find
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        if (!OverList(dropDown)) {
            Dismiss(dropDown);
            return;
        }
        // Over the list, whichever window the system gave the press to:
        // the list may stand under a window raised above it.
        if (message.hwnd != dropDown.list)
            return;
        break;
    case WM_LBUTTONUP: {
        // The cursor's screen position is used because the message's own coordinates are relative
        // to whichever window received it.
        const int item = ItemAt(dropDown.list, CursorPosition());
        if (item >= 0)
            Choose(dropDown, item);
        if (message.hwnd != dropDown.list)
            return;
        break;
    }
    case WM_MOUSEMOVE: {
        // The option under the mouse is marked, as it follows in Windows lists.
        const int item = (message.wParam & MK_LBUTTON) == 0 ? ItemAt(dropDown.list, CursorPosition()) : -1;
        // Sent only when the mark changes. While the left button is down item is -1, so the mark
        // is not moved here.
        if (item >= 0 && item != SendMessageW(dropDown.list, LB_GETCURSEL, 0, 0))
            SendMessageW(dropDown.list, LB_SETCURSEL, item, 0);
        break;
    }
    default:
        break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

HWND CreateList(HWND owner, const RECT& anchor, const std::vector<ListOption>& options, int selected, HFONT font)
{
    HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    // Not activated: the browser's window keeps its caption and the keyboard,
    // whose keys the loop hands to the list.
    HWND list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"ListBox", L"",
                                WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 10, 10,
                                owner, nullptr, module, nullptr);
    if (list == nullptr)
        return nullptr;
    // Set before the item height is asked for below, since the height follows the font.
    if (font != nullptr)
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The list is created without LBS_SORT, so an item's index equals its option's index, which
    // Choose relies on.
    for (const ListOption& option : options)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option.label.c_str()));
    if (selected >= 0 && selected < static_cast<int>(options.size()))
        SendMessageW(list, LB_SETCURSEL, selected, 0);

    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&anchor, MONITOR_DEFAULTTONEAREST), &monitor);
    const int itemHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const int frameWidth = 2 * GetSystemMetrics(SM_CXBORDER);
    // With a widest label of 120, a scroll bar of 17 and borders of 1, this gives 120 + 17 + 2 + 8
    // = 147 pixels.
    const int contentWidth = WidestLabel(list, font, options) + GetSystemMetrics(SM_CXVSCROLL) + frameWidth + 8;
    const ScreenBox place = DropDownPlace({anchor.left, anchor.top, anchor.right, anchor.bottom},
                                          {monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right,
                                           monitor.rcWork.bottom},
                                          static_cast<int>(options.size()), itemHeight, contentWidth,
                                          2 * GetSystemMetrics(SM_CYBORDER));
    // Until here the list was hidden at a placeholder size of 10 by 10; it is shown only once its
    // place is known, still without activation.
    SetWindowPos(list, HWND_TOPMOST, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return list;
}

}  // namespace

int ChooseFromDropDown(HWND owner, const RECT& anchor, const std::vector<ListOption>& options, int selected)
{
    if (options.empty() || !IsWindow(owner))
        return -1;
    HFONT font = MessageFont();
    DropDown dropDown;
    dropDown.options = &options;
    // Noted before the list exists; any later difference means another window came to the front.
    dropDown.activeAtStart = GetActiveWindow();
    dropDown.list = CreateList(owner, anchor, options, selected, font);
    if (dropDown.list == nullptr) {
        if (font != nullptr)
            DeleteObject(font);
        return -1;
    }
    MSG message;
    while (!dropDown.done) {
        // Zero means WM_QUIT, which this loop has now consumed, so it is posted again or the outer
        // loop would never end.
        if (!GetMessageW(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));   // for the loop outside
            Dismiss(dropDown);
            break;
        }
        // The check after this runs for every message, even one that has just chosen; a dismissal
        // there sets chosen back to -1.
        TakeMessage(dropDown, message);
        // Another window taken to the front, or the owner gone, ends it.
        if (!IsWindow(dropDown.list) || !IsWindow(owner) || GetActiveWindow() != dropDown.activeAtStart)
            Dismiss(dropDown);
    }
    // The list is owned by owner and is destroyed along with it, so it may be gone already.
    if (IsWindow(dropDown.list))
        DestroyWindow(dropDown.list);
    // Deleted after the list, which draws with it until destroyed.
    if (font != nullptr)
        DeleteObject(font);
    return dropDown.chosen;
}

}  // namespace devtools
