/*
 * Moves, resizes, reads and relabels windows through their handles, keeping no state between
 * calls. The position, size, text and edit-flag functions test the handle with IsWindow before
 * acting on it. The ID search climbs from a control to its form, then enumerates the descendants,
 * with the callback handing its match back through a struct on the caller's stack.
 */
#include "ui/support/window_ops.h"

#include <commctrl.h>

#include <vector>

namespace {

// SWP_NOSIZE and SWP_NOMOVE make SetWindowPos ignore the zeros passed for the other pair, so a
// move keeps the size and a resize keeps the position.
constexpr UINT kMoveFlags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
constexpr UINT kSizeFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;

struct ChildSearch {
    std::uint16_t id;
    HWND found;
};

BOOL CALLBACK MatchChildID(HWND child, LPARAM lParam)
{
    auto* search = reinterpret_cast<ChildSearch*>(lParam);
    if (GetDlgCtrlID(child) == search->id) {
        // Returning FALSE ends the enumeration, so with duplicate IDs the first match stands.
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

HWND FormOf(HWND window)
{
    // An MDI child also carries WS_CHILD but counts as a form, so the climb stops there.
    while (window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) &&
           !(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_MDICHILD)) {
        HWND parent = GetParent(window);
        if (parent == nullptr)
            break;
        window = parent;
    }
    return window;
}

}  // namespace

BOOL SetControlPos(HWND window, int x, int y)
{
    if (!IsWindow(window))
        return FALSE;
    return SetWindowPos(window, nullptr, x, y, 0, 0, kMoveFlags);
}

BOOL SetControlSize(HWND window, int width, int height)
{
    if (!IsWindow(window))
        return FALSE;
    return SetWindowPos(window, nullptr, 0, 0, width, height, kSizeFlags);
}

BOOL GetControlSize(HWND window, int* width, int* height)
{
    // Window bounds include borders: left 100 and right 340 give a width of 240.
    RECT bounds;
    if (!IsWindow(window) || !GetWindowRect(window, &bounds))
        return FALSE;
    *width = bounds.right - bounds.left;
    *height = bounds.bottom - bounds.top;
    return TRUE;
}

std::string GetControlText(HWND window)
{
    if (!IsWindow(window))
        return std::string();
    int length = GetWindowTextLengthA(window);
    if (length <= 0)
        return std::string();
    // The reported length excludes the terminator, so 5 characters need a buffer of 6.
    std::vector<char> buffer(length + 1, '\0');
    GetWindowTextA(window, buffer.data(), length + 1);
    return std::string(buffer.data());
}

std::wstring GetControlTextWide(HWND window)
{
    if (!IsWindow(window))
        return std::wstring();
    int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return std::wstring();
    std::vector<wchar_t> buffer(length + 1, L'\0');
    int copied = GetWindowTextW(window, buffer.data(), length + 1);
    // Building from the copied count keeps embedded nulls.
    return std::wstring(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

bool EditChangedByUser(HWND edit)
{
    return IsWindow(edit) && SendMessageA(edit, EM_GETMODIFY, 0, 0) != 0;
}

void ForgetUserChanges(HWND edit)
{
    if (IsWindow(edit))
        SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
}

BOOL SetControlText(HWND window, const std::string& text)
{
    if (!IsWindow(window))
        return FALSE;
    return SetWindowTextA(window, text.c_str());
}

LRESULT SetTabItemText(HWND tabControl, const std::string& text, int index)
{
    // pszText is a non-const pointer, hence the writable, terminated copy.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buffer.data();
    return SendMessageA(tabControl, TCM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
}

LONG SetWindowStyle(HWND window, LONG style)
{
    // Replaces the whole style word, so bits absent from the argument are cleared; returns the
    // previous style.
    return SetWindowLongA(window, GWL_STYLE, style);
}

HWND FindChildByID(HWND window, std::uint16_t id)
{
    ChildSearch search = {id, nullptr};
    EnumChildWindows(FormOf(window), MatchChildID, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
