#include "engines/devtools/view_input.h"

#include "engines/devtools/click_count.h"
#include "engines/devtools/edit_commands.h"
#include "engines/devtools/ime_composition.h"
#include "engines/devtools/page_actions.h"
#include "engines/devtools/page_input.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>

using nlohmann::json;

namespace devtools {

namespace {

void SendMouse(View& view, const char* type, LPARAM position, const char* button, int buttons, int clicks,
               int modifiers)
{
    json params = {{"type", type},
                   {"x", PageCoordinate(GET_X_LPARAM(position), view.scale)},
                   {"y", PageCoordinate(GET_Y_LPARAM(position), view.scale)},
                   {"button", button},   {"buttons", buttons},          {"clickCount", clicks},
                   {"modifiers", modifiers}};
    TheEngine().client.Post("Input.dispatchMouseEvent", params, view.session);
}

int CurrentModifiers()
{
    return ModifierBits(GetKeyState(VK_MENU) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
}

// A mouse message carries Ctrl and Shift as they were when it was made;
// only Alt is asked for (each question of the key state costs a trip to
// the window system under Wine).
int MouseModifiers(WPARAM keys)
{
    return ModifierBits(GetKeyState(VK_MENU) < 0, (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0);
}

// One of the input method's strings; false when it cannot be read.
bool ReadCompositionString(HIMC context, DWORD which, std::u16string& text)
{
    const LONG bytes = ImmGetCompositionStringW(context, which, nullptr, 0);
    if (bytes < 0)
        return false;
    text.assign(static_cast<std::size_t>(bytes) / sizeof(char16_t), u'\0');
    if (bytes == 0)
        return true;
    const LONG copied = ImmGetCompositionStringW(context, which, &text[0], static_cast<DWORD>(bytes));
    if (copied < 0)
        return false;
    text.resize(std::min(text.size(), static_cast<std::size_t>(copied) / sizeof(char16_t)));
    return true;
}

void ShowComposition(View& view, const std::u16string& text, long cursor)
{
    if (text.empty() && !view.composing)
        return;
    TheEngine().client.Post("Input.imeSetComposition", ImeCompositionParams(text, cursor), view.session);
    view.composing = !text.empty();
}

}  // namespace

namespace {

// The button Chromium takes a move for: a move with a button held drags
// (selects text, moves a slider), one without only hovers.
const char* HeldButtonName(WPARAM keys)
{
    if (keys & MK_LBUTTON)
        return "left";
    if (keys & MK_MBUTTON)
        return "middle";
    if (keys & MK_RBUTTON)
        return "right";
    return "none";
}

struct ButtonMessage {
    UINT message;
    const char* name;
    int button;     // as the click series tells buttons apart
    bool pressed;
};

const ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, "left", 0, true},    {WM_LBUTTONDBLCLK, "left", 0, true},   {WM_LBUTTONUP, "left", 0, false},
    {WM_RBUTTONDOWN, "right", 1, true},   {WM_RBUTTONDBLCLK, "right", 1, true},  {WM_RBUTTONUP, "right", 1, false},
    {WM_MBUTTONDOWN, "middle", 2, true},  {WM_MBUTTONDBLCLK, "middle", 2, true}, {WM_MBUTTONUP, "middle", 2, false},
};

DoubleClickLimits SystemDoubleClickLimits()
{
    return {GetDoubleClickTime(), GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK)};
}

}  // namespace

LRESULT OnMouseMove(View& view, WPARAM keys, LPARAM position)
{
    SendMouse(view, "mouseMoved", position, HeldButtonName(keys), ButtonBits(static_cast<unsigned>(keys)), 0,
              MouseModifiers(keys));
    return 0;
}

// The window's class asks for double-clicks, so the second press of a
// series comes as a ...DBLCLK message; the count is the view's own, kept
// from the system's double-click time and rectangle, so a third press
// counts three.
LRESULT OnMouseButton(View& view, UINT message, WPARAM keys, LPARAM position)
{
    const ButtonMessage* found = nullptr;
    for (const ButtonMessage& entry : kButtonMessages) {
        if (entry.message == message)
            found = &entry;
    }
    if (found == nullptr)
        return 0;
    int clicks = view.lastClickCount;
    if (found->pressed) {
        clicks = CountPress(view.clicks, found->button, static_cast<std::uint32_t>(GetMessageTime()),
                            GET_X_LPARAM(position), GET_Y_LPARAM(position), SystemDoubleClickLimits());
        view.lastClickCount = clicks;
        view.lastPress = {found->button, GetTickCount(), (keys & MK_CONTROL) != 0};
        view.lastInputTick = view.lastPress.tick;
    }
    // The page has the press first; focus and capture are the window's own
    // and tell the page nothing.
    SendMouse(view, found->pressed ? "mousePressed" : "mouseReleased", position, found->name,
              ButtonBits(static_cast<unsigned>(keys)), clicks < 1 ? 1 : clicks, MouseModifiers(keys));
    if (found->pressed) {
        SetFocus(view.window);
        // A drag that leaves the window goes on selecting.
        SetCapture(view.window);
    } else if ((keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && GetCapture() == view.window) {
        ReleaseCapture();
    }
    if (message == WM_RBUTTONUP)
        RightButtonReleased(view);
    return 0;
}

// Ctrl with the wheel zooms, as Ctrl+= and Ctrl+- do.
LRESULT OnMouseWheel(View& view, WPARAM wParam, LPARAM lParam)
{
    if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) {
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        if (delta != 0)
            ZoomView(view, delta > 0 ? +1 : -1);
        return 0;
    }
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(view.window, &point);
    json params = {{"type", "mouseWheel"},
                   {"x", PageCoordinate(point.x, view.scale)},
                   {"y", PageCoordinate(point.y, view.scale)},
                   {"deltaX", 0},
                   {"deltaY", -GET_WHEEL_DELTA_WPARAM(wParam)},
                   {"modifiers", MouseModifiers(GET_KEYSTATE_WPARAM(wParam))}};
    TheEngine().client.Post("Input.dispatchMouseEvent", params, view.session);
    return 0;
}

namespace {

// Keys the view acts on itself; true when the page is not to hear of them.
bool TakeKeyCommand(View& view, WPARAM virtualKey)
{
    switch (KeyCommandFor(static_cast<unsigned>(virtualKey), GetKeyState(VK_CONTROL) < 0,
                          GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0)) {
    case KeyCommand::kCopy:
    case KeyCommand::kCut:
        ExpectCopy(view);
        return false;
    case KeyCommand::kPaste:
        // Chromium would paste its own clipboard's text.
        PasteFromClipboard(view);
        return true;
    case KeyCommand::kZoomIn:
        ZoomView(view, +1);
        return true;
    case KeyCommand::kZoomOut:
        ZoomView(view, -1);
        return true;
    case KeyCommand::kZoomReset:
        ZoomView(view, 0);
        return true;
    case KeyCommand::kNone:
        break;
    }
    return false;
}

}  // namespace

LRESULT OnKey(View& view, bool pressed, WPARAM virtualKey)
{
    if (pressed) {
        view.lastInputTick = GetTickCount();
        if (TakeKeyCommand(view, virtualKey))
            return 0;
    }
    json params = {{"type", pressed ? "rawKeyDown" : "keyUp"},
                   {"windowsVirtualKeyCode", static_cast<int>(virtualKey)},
                   {"nativeVirtualKeyCode", static_cast<int>(virtualKey)},
                   {"modifiers", CurrentModifiers()}};
    KeyName name = KeyNameFor(static_cast<unsigned>(virtualKey));
    if (name.key != nullptr) {
        params["key"] = name.key;
        params["code"] = name.code;
    } else {
        // With Ctrl or Alt no character follows: the page's shortcuts
        // (Ctrl+F, Ctrl+S) know the key by its name alone.
        const CharacterKey named = CharacterKeyName(static_cast<unsigned>(virtualKey), GetKeyState(VK_SHIFT) < 0);
        if (!named.key.empty() && (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)) {
            params["key"] = named.key;
            params["code"] = named.code;
        }
    }
    TheEngine().client.Post("Input.dispatchKeyEvent", params, view.session);
    return 0;
}

LRESULT OnSystemKey(View& view, UINT message, WPARAM virtualKey, LPARAM lParam)
{
    OnKey(view, message == WM_SYSKEYDOWN, virtualKey);
    return DefWindowProcW(view.window, message, virtualKey, lParam);
}

LRESULT OnCharacter(View& view, WPARAM unit, bool fromInputMethod)
{
    std::string text = Utf8FromUnit(static_cast<std::uint16_t>(unit), view.pendingUnit);
    // Control characters other than Enter come with their key-down already.
    if (text.empty() || (static_cast<unsigned char>(text[0]) < 0x20 && text != "\r"))
        return 0;
    if (fromInputMethod) {
        TheEngine().client.Post("Input.insertText", {{"text", text}}, view.session);
        return 0;
    }
    json params = {{"type", "char"}, {"text", text}, {"unmodifiedText", text}, {"modifiers", CurrentModifiers()}};
    TheEngine().client.Post("Input.dispatchKeyEvent", params, view.session);
    return 0;
}

// The page draws the composition itself: the input method's own
// composition window stays hidden.
LRESULT OnImeSetContext(View& view, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(view.window, WM_IME_SETCONTEXT, wParam,
                          lParam & ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW));
}

void PlaceInputMethodWindows(View& view)
{
    if (!view.caretKnown)
        return;
    HIMC context = ImmGetContext(view.window);
    if (context == nullptr)
        return;
    COMPOSITIONFORM composition = {};
    composition.dwStyle = CFS_POINT;
    composition.ptCurrentPos = {view.caret.left, view.caret.top};
    ImmSetCompositionWindow(context, &composition);
    // Below the caret's line, never over it.
    CANDIDATEFORM candidates = {};
    candidates.dwIndex = 0;
    candidates.dwStyle = CFS_EXCLUDE;
    candidates.ptCurrentPos = {view.caret.left, view.caret.bottom};
    candidates.rcArea = view.caret;
    ImmSetCandidateWindow(context, &candidates);
    ImmReleaseContext(view.window, context);
}

LRESULT OnImeStartComposition(View& view, WPARAM, LPARAM)
{
    PlaceInputMethodWindows(view);
    return 0;   // the page shows the composition
}

// The page shows the string being composed and takes the result string as
// one insertion. A result read here is not handed on, so the system makes
// no WM_IME_CHAR of it and it is inserted once; one that cannot be read
// goes the system's way and arrives as WM_IME_CHAR.
LRESULT OnImeComposition(View& view, WPARAM wParam, LPARAM lParam)
{
    PlaceInputMethodWindows(view);
    HIMC context = ImmGetContext(view.window);
    if (context == nullptr)
        return DefWindowProcW(view.window, WM_IME_COMPOSITION, wParam, lParam);
    bool resultTaken = (lParam & GCS_RESULTSTR) == 0;
    std::u16string text;
    if ((lParam & GCS_RESULTSTR) != 0 && ReadCompositionString(context, GCS_RESULTSTR, text)) {
        resultTaken = true;
        if (!text.empty()) {
            TheEngine().client.Post("Input.insertText", {{"text", Utf8FromUtf16(text)}}, view.session);
            view.composing = false;
        }
    }
    if ((lParam & GCS_COMPSTR) != 0 && ReadCompositionString(context, GCS_COMPSTR, text)) {
        const long cursor = (lParam & GCS_CURSORPOS) != 0 ? ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0)
                                                          : -1;
        ShowComposition(view, text, cursor);
    }
    ImmReleaseContext(view.window, context);
    return resultTaken ? 0 : DefWindowProcW(view.window, WM_IME_COMPOSITION, wParam, lParam);
}

// Ended without a result: what the page showed goes away.
LRESULT OnImeEndComposition(View& view, WPARAM wParam, LPARAM lParam)
{
    ShowComposition(view, std::u16string(), -1);
    return DefWindowProcW(view.window, WM_IME_ENDCOMPOSITION, wParam, lParam);
}

}  // namespace devtools
