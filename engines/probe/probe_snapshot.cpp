// The snapshot: the browser's windows read on its own thread, where the
// tab and toolbar controls answer messages that carry pointers. The line
// format is described at the top of probe.cpp.
#include "engines/probe/probe_internal.h"

#include <commctrl.h>

#include <cstdio>
#include <vector>

namespace {

// Writes the state of the browser's windows as lines of text, one per window, button, tab or view.
// DescribeBrowser finds the main window among the calling thread's windows, then lets each
// Describe function append its lines to one string in a fixed order. Positions come as a rectangle
// in the parent's client coordinates, on the screen, or both, with a centre point added to screen
// rectangles. It has to run on the browser's thread, because both the window search and the focus
// query see only the calling thread.
const char kMainWindowClass[] = "FORM_PELITRAVION_FRMBROWSER_CLASS";
constexpr int kTextCapacity = 1024;
// How far left of the window's right edge and below its top edge the close
// box is looked for.
constexpr int kCloseBoxSearchWidth = 160;
constexpr int kCloseBoxSearchHeight = 60;

// Keeps a value free of spaces and line breaks, so that a line can be split at its spaces. Bytes
// outside 0x21 to 0x7E and the backslash become \xNN: "a b" turns into a\x20b, and a two-byte
// UTF-8 letter into two escapes.
std::string Escaped(const std::string& bytes)
{
    std::string text;
    // The byte must be unsigned: as a negative char it would print as eight hex digits and be cut
    // short by the five-byte buffer, which fits exactly one escape and its zero.
    for (unsigned char byte : bytes) {
        if (byte < 0x21 || byte >= 0x7F || byte == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

std::string Handle(HWND window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }
std::string Truth(bool value) { return value ? "1" : "0"; }

std::string RectText(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// The centre gives a test a point to aim at: left 100 and right 160 give 130. Odd sums lose their
// half in the integer division.
std::string ScreenFields(const RECT& screen)
{
    return " screen=" + RectText(screen) + " centre=" + std::to_string((screen.left + screen.right) / 2) + "," +
           std::to_string((screen.top + screen.bottom) / 2);
}

// A rectangle in from's client coordinates, on the screen.
RECT ToScreen(HWND from, RECT rect)
{
    // A RECT is laid out as two POINTs, hence the cast and the count of 2. A null window stands
    // for the screen.
    MapWindowPoints(from, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    // For a top-level window GA_PARENT is the desktop, so the rectangle stays in screen
    // coordinates. GetParent could return an owner window instead.
    MapWindowPoints(nullptr, GetAncestor(window, GA_PARENT), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string WindowText(HWND window)
{
    char text[kTextCapacity] = {};
    int length = GetWindowTextA(window, text, kTextCapacity);
    return std::string(text, length > 0 ? length : 0);
}

std::string ClassOf(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Lists direct children only, topmost in the Z order first. Bringing a window to the front
// therefore changes the order of the lines built from this list.
std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

HWND FirstChildOfClass(HWND parent, const char* className)
{
    for (HWND child : ChildrenOf(parent)) {
        // Windows treats class names without regard to case, so the comparison does too.
        if (lstrcmpiA(ClassOf(child).c_str(), className) == 0)
            return child;
    }
    return nullptr;
}

// Returning FALSE ends the enumeration at the first match, and TRUE goes on to the next window.
BOOL CALLBACK MatchMainWindow(HWND window, LPARAM lParam)
{
    if (ClassOf(window) != kMainWindowClass)
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

HWND FindMainWindow()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), MatchMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void DescribeMainWindow(HWND main, std::string& out)
{
    RECT window = {};
    GetWindowRect(main, &window);
    WINDOWPLACEMENT placement = {};
    // GetWindowPlacement needs the structure's length set beforehand. Its normal rectangle is the
    // restored position, which stays meaningful while the window is maximized and differs from the
    // current one.
    placement.length = sizeof placement;
    GetWindowPlacement(main, &placement);
    RECT client = {};
    GetClientRect(main, &client);
    // A client rectangle starts at 0,0, so right and bottom alone are its width and height.
    out += "main hwnd=" + Handle(main) + " visible=" + Truth(IsWindowVisible(main)) + " zoomed=" +
           Truth(IsZoomed(main)) + " window=" + RectText(window) + " normal=" + RectText(placement.rcNormalPosition) +
           " client=" + std::to_string(client.right) + "," + std::to_string(client.bottom) + "\n";
    out += "caption text=" + Escaped(WindowText(main)) + "\n";
    // GetFocus answers for the calling thread only and is null when the focus belongs to another
    // thread.
    HWND focus = GetFocus();
    if (focus == nullptr)
        out += "focus none\n";
    else
        out += "focus id=" + std::to_string(GetDlgCtrlID(focus)) + " class=" + ClassOf(focus) + "\n";
}

void DescribeChildren(HWND main, std::string& out)
{
    for (HWND child : ChildrenOf(main)) {
        RECT rect = RectInParent(child);
        out += "child id=" + std::to_string(GetDlgCtrlID(child)) + " class=" + ClassOf(child) +
               " visible=" + Truth(IsWindowVisible(child)) + " rect=" + RectText(rect) +
               ScreenFields(ToScreen(main, rect)) + " text=" + Escaped(WindowText(child)) + "\n";
    }
}

// Adds no line at all without a toolbar, unlike the tabs, which report "none".
void DescribeToolbar(HWND toolbar, std::string& out)
{
    if (toolbar == nullptr)
        return;
    int count = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        TBBUTTON button = {};
        SendMessageA(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
        // Cleared for each button, so that one the toolbar gives no rectangle for shows zeros and
        // not its predecessor's position.
        RECT rect = {};
        SendMessageA(toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
        out += "toolbutton index=" + std::to_string(index) + " id=" + std::to_string(button.idCommand) +
               " rect=" + RectText(rect) + ScreenFields(ToScreen(toolbar, rect)) + "\n";
    }
}

// The caption is drawn by the system (Wine's own when no window manager
// runs), so its close box is found the way the system finds it: by hit
// testing, on the part of the window that is on the screen.
void DescribeCloseBox(HWND main, std::string& out)
{
    RECT window = {};
    GetWindowRect(main, &window);
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT box = {};
    bool found = false;
    // The search corner is moved onto the screen first. With the window's right edge at 1000 on a
    // screen 800 wide, x runs from 799 down to 640.
    int top = window.top < 0 ? 0 : window.top;
    int right = window.right > screenWidth ? screenWidth : window.right;
    for (int y = top; y < top + kCloseBoxSearchHeight && y < screenHeight && y < window.bottom; ++y) {
        for (int x = right - 1; x >= right - kCloseBoxSearchWidth && x >= 0 && x >= window.left; --x) {
            LRESULT hit = SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(x, y));
            if (hit != HTCLOSE)
                continue;
            if (!found) {
                // Starts as the single pixel hit, with right and bottom exclusive, and grows with
                // each further hit. Rows are scanned downwards, so the first hit already fixes the
                // top. Hits at x 770 to 789 and y 5 to 20 give 770,5,790,21 and the centre 780,13.
                box = {x, y, x + 1, y + 1};
                found = true;
            }
            box.left = x < box.left ? x : box.left;
            box.right = x + 1 > box.right ? x + 1 : box.right;
            box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
        }
    }
    if (found)
        out += "closebox" + ScreenFields(box) + "\n";
    else
        out += "closebox none\n";
}

void DescribeTabs(HWND tabControl, std::string& out)
{
    if (tabControl == nullptr) {
        out += "tabs none\n";
        return;
    }
    int count = static_cast<int>(SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0));
    // The control answers -1 when no tab is selected, and that value is written out unchanged.
    int selected = static_cast<int>(SendMessageA(tabControl, TCM_GETCURSEL, 0, 0));
    out += "tabs count=" + std::to_string(count) + " selected=" + std::to_string(selected) + "\n";
    for (int index = 0; index < count; ++index) {
        char text[kTextCapacity] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = kTextCapacity;
        SendMessageA(tabControl, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
        RECT rect = {};
        SendMessageA(tabControl, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
        // The text is read through item.pszText and not the local buffer, because a tab control
        // may point that member at its own text instead of filling the buffer.
        out += "tab index=" + std::to_string(index) + " rect=" + RectText(rect) +
               ScreenFields(ToScreen(tabControl, rect)) + " text=" + Escaped(item.pszText) + "\n";
    }
    // Buttons that are children of the tab control are reported as close buttons, in Z order,
    // which need not match the order of the tabs. The handle in each line tells them apart.
    for (HWND child : ChildrenOf(tabControl)) {
        if (lstrcmpiA(ClassOf(child).c_str(), "Button") != 0)
            continue;
        RECT rect = RectInParent(child);
        out += "closebutton hwnd=" + Handle(child) + " visible=" + Truth(IsWindowVisible(child)) +
               " rect=" + RectText(rect) + ScreenFields(ToScreen(tabControl, rect)) +
               " text=" + Escaped(WindowText(child)) + "\n";
    }
}

// Goes through the map in ascending view number and skips views whose window no longer exists. The
// address is the one the probe stored for the view, not text read from the window.
void DescribeViews(HWND tabControl, std::string& out)
{
    for (const auto& entry : probeViews) {
        HWND window = entry.second.window;
        if (!IsWindow(window))
            continue;
        HWND parent = GetAncestor(window, GA_PARENT);
        // The null check keeps a missing tab control from matching a null parent. "none" means
        // that the desktop is the parent, so the view is a top-level window.
        const char* parentName = parent == tabControl && tabControl != nullptr ? "tabcontrol"
                                 : parent == GetDesktopWindow()                 ? "none"
                                                                                : "other";
        out += "view number=" + std::to_string(entry.first) + " hwnd=" + Handle(window) +
               " visible=" + Truth(IsWindowVisible(window)) + " parent=" + parentName +
               " rect=" + RectText(RectInParent(window)) + " url=" + Escaped(entry.second.url) + "\n";
    }
}

}  // namespace

std::string DescribeBrowser()
{
    std::string out;
    HWND main = FindMainWindow();
    // Views are still listed without a main window, so a test can see any that exist before it
    // appears or after it is gone. None of them can then report "tabcontrol" as its parent.
    if (main == nullptr) {
        out += "main none\n";
        DescribeViews(nullptr, out);
        return out;
    }
    DescribeMainWindow(main, out);
    DescribeChildren(main, out);
    DescribeToolbar(FirstChildOfClass(main, TOOLBARCLASSNAMEA), out);
    DescribeCloseBox(main, out);
    HWND tabControl = FirstChildOfClass(main, WC_TABCONTROLA);
    DescribeTabs(tabControl, out);
    DescribeViews(tabControl, out);
    return out;
}
