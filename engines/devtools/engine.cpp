// The view windows and the entry points.
#include "engines/devtools/engine_state.h"

#include "engines/devtools/cdp_events.h"
#include "engines/devtools/event_routing.h"
#include "engines/devtools/history.h"
#include "engines/devtools/ime_composition.h"
#include "engines/devtools/page_input.h"

#include <imm.h>
#include <windowsx.h>

using nlohmann::json;

namespace devtools {
namespace {

// Registering, creating and unregistering the window class all go by this one name.
const wchar_t kViewClass[] = L"PelitravionDevToolsView";
constexpr int kScreencastQuality = 80;

const char kEmpty[] = "";

// ---------------------------------------------------------------------------
// The view's window, on the browser's thread

EngineString HandOut(View& view, const std::string& text)
{
    // The handle is a pointer into lastString, so it holds only until the next HandOut for the
    // same view or the view's end. A handler that wants the text longer has to copy it.
    view.lastString = text;
    return static_cast<EngineString>(reinterpret_cast<std::uintptr_t>(view.lastString.c_str()));
}

HCURSOR SystemCursorHandle(devtools::SystemCursor cursor)
{
    if (cursor == devtools::SystemCursor::kHidden)
        return nullptr;
    // The enumerator's value is used directly as the system cursor's resource number, so a new
    // enumerator must be such a number. These cursors are shared and are not destroyed.
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(cursor)));
}

// The page reports its cursor after the mouse moved, so the cursor changes
// now, without waiting for the next move, when the mouse is over the view.
void ShowPageCursor(View& view, devtools::SystemCursor cursor)
{
    // Kept for WM_SETCURSOR, which sets the cursor again from here on later mouse moves.
    view.cursor = cursor;
    POINT mouse = {};
    // While a button is held the view has the capture, and its cursor counts even when the mouse
    // is outside the window.
    if (GetCapture() == view.window || (GetCursorPos(&mouse) && WindowFromPoint(mouse) == view.window))
        SetCursor(SystemCursorHandle(cursor));
}

void DeliverNotes(View& view)
{
    // The notes are swapped out under the lock and handled after it is released, so a handler can
    // call back into the entry points without holding up whoever adds notes.
    std::vector<Note> notes;
    bool cursorReported;
    devtools::SystemCursor cursor;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        notes.swap(view.notes);
        // Cleared together with the swap: a note added from here on needs a new kNotesWaiting
        // message, since this run will not see it.
        view.notesPosted = false;
        cursorReported = view.cursorReported;
        cursor = view.reportedCursor;
        view.cursorReported = false;
    }
    if (cursorReported)
        ShowPageCursor(view, cursor);
    // Copied out because the view may be deleted once a handler has run, and the loop still needs
    // the handle to ask whether it exists.
    const WebView handle = view.handle;
    for (const Note& note : notes) {
        // A handler may close this very view; nothing of it is touched then.
        if (FindView(handle) != &view)
            return;
        if (note.kind == Note::kTitle) {
            if (note.text == view.title)
                continue;
            // Stored even when no handler is set, so a handler registered later hears only of the
            // next different title. The comparison above drops repeats.
            view.title = note.text;
            if (view.onTitle)
                view.onTitle(handle, view.titleParam, HandOut(view, note.text));
        } else if (note.kind == Note::kAddress) {
            if (note.text == view.address)
                continue;
            // Must be stored before the handler runs: the handler gets no text and can read the
            // new address through wkeGetURL.
            view.address = note.text;
            if (view.onAddress)
                view.onAddress(handle, view.addressParam);
        } else if (view.onCreateView) {
            view.onCreateView(handle, view.createViewParam, 0, HandOut(view, note.text));
        }
    }
}

// The display's DPI, read once: the process is DPI-aware, so the view
// windows' pixels are the screen's.
int DisplayDpi()
{
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        int value = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
        if (screen != nullptr)
            ReleaseDC(nullptr, screen);
        return value;
    }();
    return dpi;
}

devtools::PageMetrics MetricsOf(View& view, int pixelWidth, int pixelHeight)
{
    devtools::PageMetrics metrics = devtools::MetricsForWindow(pixelWidth, pixelHeight, DisplayDpi());
    // Beyond returning the metrics this sets the view's scale, which the mouse handlers use to
    // turn window pixels into page coordinates. Metrics sent without it would leave clicks landing
    // at the old scale.
    view.scale = metrics.scale;
    return metrics;
}

json MetricsOverride(const devtools::PageMetrics& metrics)
{
    return {{"width", metrics.cssWidth},
            {"height", metrics.cssHeight},
            {"deviceScaleFactor", metrics.scale},
            {"mobile", false}};
}

void StartScreencast(View& view, int width, int height)
{
    // A minimized window reports a size of 0 by 0; the page then keeps its last metrics and the
    // screencast is left as it is.
    if (width <= 0 || height <= 0)
        return;
    Engine& engine = TheEngine();
    // Sent on each call, even when the cast already runs at this size.
    engine.client.Post("Emulation.setDeviceMetricsOverride", MetricsOverride(MetricsOf(view, width, height)),
                       view.session);
    if (view.casting && view.castWidth == width && view.castHeight == height)
        return;
    // The frame limits are fixed when a cast starts, so a new size needs a stop and a start. A
    // cast at 800 by 600 resized to 1000 by 600 posts the metrics, the stop and the start; a
    // repeat of 800 by 600 posts the metrics alone.
    if (view.casting)
        engine.client.Post("Page.stopScreencast", json::object(), view.session);
    engine.client.Post("Page.startScreencast",
                       {{"format", "jpeg"}, {"quality", kScreencastQuality}, {"maxWidth", width},
                        {"maxHeight", height}, {"everyNthFrame", 1}},
                       view.session);
    view.casting = true;
    view.castWidth = width;
    view.castHeight = height;
}

void StopScreencast(View& view)
{
    if (!view.casting)
        return;
    TheEngine().client.Post("Page.stopScreencast", json::object(), view.session);
    // The cast size stays stored, but with casting false the next StartScreencast starts afresh
    // even at the same size.
    view.casting = false;
}

// Shown: Chromium hears that this page is the one in front (input to an
// opener stalls while a popup it opened counts as in front) and starts
// sending frames.
void BecameVisible(View& view)
{
    TheEngine().client.Post("Target.activateTarget", {{"targetId", view.target}}, std::string());
    RECT client = {};
    GetClientRect(view.window, &client);
    StartScreencast(view, client.right, client.bottom);
}

void PaintFrame(View& view, HDC dc, const RECT& client)
{
    // No lock is needed here: shown is replaced only in TakeNewestFrame, on the window's own
    // thread, while the frames that arrive go into newest.
    const std::shared_ptr<devtools::FrameImage>& image = view.shown;
    if (!image || image->width == 0) {
        // Before the first frame the whole client area is painted white, because WM_ERASEBKGND
        // paints nothing.
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image->width;
    info.bmiHeader.biHeight = -image->height;   // top-down
    info.bmiHeader.biPlanes = 1;
    // At four bytes a pixel each row already ends on the four-byte boundary that a DIB requires,
    // so the image data needs no row padding.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Frames come at the window's size; between a resize and the next frame
    // the last one is stretched.
    if (image->width == client.right && image->height == client.bottom) {
        SetDIBitsToDevice(dc, 0, 0, image->width, image->height, 0, 0, 0, image->height, image->bgra.data(), &info,
                          DIB_RGB_COLORS);
    } else {
        // This mode drops surplus lines instead of blending them, which is quick and enough for a
        // picture the next frame replaces.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, image->width, image->height, image->bgra.data(),
                      &info, DIB_RGB_COLORS, SRCCOPY);
    }
}

void TakeNewestFrame(View& view)
{
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        // Only the latest frame is kept, so frames that came in while the window was busy are
        // skipped. With none waiting, the one shown before stays.
        if (view.newest)
            view.shown = std::move(view.newest);
        view.newest.reset();
        // Reset under the same lock that guards newest, so a frame arriving after this posts its
        // own kFrameWaiting message.
        view.framePosted = false;
    }
    // No erase is asked for, as PaintFrame covers the whole client area.
    InvalidateRect(view.window, nullptr, FALSE);
}

void OnPaint(View& view)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(view.window, &paint);
    RECT client = {};
    GetClientRect(view.window, &client);
    PaintFrame(view, dc, client);
    EndPaint(view.window, &paint);
}

void SendMouse(View& view, const char* type, LPARAM position, const char* button, int buttons, int clicks,
               int modifiers)
{
    // The position is read as signed values: with the mouse captured, a drag past the left or top
    // edge gives negative coordinates, which must not turn into large positive ones.
    json params = {{"type", type},
                   {"x", devtools::PageCoordinate(GET_X_LPARAM(position), view.scale)},
                   {"y", devtools::PageCoordinate(GET_Y_LPARAM(position), view.scale)},
                   {"button", button},   {"buttons", buttons},          {"clickCount", clicks},
                   {"modifiers", modifiers}};
    TheEngine().client.Post("Input.dispatchMouseEvent", params, view.session);
}

int CurrentModifiers()
{
    // GetKeyState gives the keys as they were when the current message was queued, not as they are
    // now, and a negative value means the key is down.
    return devtools::ModifierBits(GetKeyState(VK_MENU) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
}

void OnMouseButton(View& view, UINT message, WPARAM keys, LPARAM position)
{
    const bool pressed = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    const char* button = (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)   ? "left"
                         : (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) ? "right"
                                                                                  : "middle";
    // The capture lasts until the last button is up, so a drag that leaves the window still ends
    // in the page. On a release, keys holds the buttons still down: letting go of the left one
    // with the right one held leaves MK_RBUTTON set, and the capture stays.
    if (pressed) {
        SetFocus(view.window);
        SetCapture(view.window);
    } else if (keys == 0 || (keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
        ReleaseCapture();
    }
    SendMouse(view, pressed ? "mousePressed" : "mouseReleased", position, button,
              devtools::ButtonBits(static_cast<unsigned>(keys)), 1, CurrentModifiers());
}

void OnMouseWheel(View& view, WPARAM wParam, LPARAM lParam)
{
    // Unlike the other mouse messages, WM_MOUSEWHEEL gives screen coordinates, so they are
    // converted to the client area before scaling.
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(view.window, &point);
    // The sign is turned round: Windows counts a turn away from the user as positive, while a
    // positive deltaY scrolls the page down. One notch up, 120, is sent as -120.
    json params = {{"type", "mouseWheel"},
                   {"x", devtools::PageCoordinate(point.x, view.scale)},
                   {"y", devtools::PageCoordinate(point.y, view.scale)},
                   {"deltaX", 0},
                   {"deltaY", -GET_WHEEL_DELTA_WPARAM(wParam)}, {"modifiers", CurrentModifiers()}};
    TheEngine().client.Post("Input.dispatchMouseEvent", params, view.session);
}

void OnKey(View& view, bool pressed, WPARAM virtualKey)
{
    // A rawKeyDown carries no text. The typed character follows in its own WM_CHAR and is sent by
    // OnCharacter, so text added here would be typed twice.
    json params = {{"type", pressed ? "rawKeyDown" : "keyUp"},
                   {"windowsVirtualKeyCode", static_cast<int>(virtualKey)},
                   {"nativeVirtualKeyCode", static_cast<int>(virtualKey)},
                   {"modifiers", CurrentModifiers()}};
    devtools::KeyName name = devtools::KeyNameFor(static_cast<unsigned>(virtualKey));
    // A key without a known name is still sent, by its virtual key code alone.
    if (name.key != nullptr) {
        params["key"] = name.key;
        params["code"] = name.code;
    }
    TheEngine().client.Post("Input.dispatchKeyEvent", params, view.session);
}

// Characters, typed or from the input method, arrive here as UTF-16 units.
void OnCharacter(View& view, WPARAM unit, bool fromInputMethod)
{
    // A character outside the basic plane comes as two messages, such as D83D and then DE00 for
    // U+1F600. pendingUnit carries state from one call to the next, and a call that yields no text
    // sends nothing.
    std::string text = devtools::Utf8FromUnit(static_cast<std::uint16_t>(unit), view.pendingUnit);
    if (text.empty())
        return;
    // Control characters other than Enter come with their key-down already.
    if (static_cast<unsigned char>(text[0]) < 0x20 && text != "\r")
        return;
    // Input method text has no key of its own to go with, so it is inserted as text instead of
    // being sent as a key event.
    if (fromInputMethod) {
        TheEngine().client.Post("Input.insertText", {{"text", text}}, view.session);
        return;
    }
    json params = {{"type", "char"}, {"text", text}, {"unmodifiedText", text}, {"modifiers", CurrentModifiers()}};
    TheEngine().client.Post("Input.dispatchKeyEvent", params, view.session);
}

// One of the input method's strings; false when it cannot be read.
bool ReadCompositionString(HIMC context, DWORD which, std::u16string& text)
{
    // The first call asks only for the length, which is in bytes: 6 bytes make 3 UTF-16 units. A
    // negative result is an error code, while 0 is a string that was read and is empty.
    const LONG bytes = ImmGetCompositionStringW(context, which, nullptr, 0);
    if (bytes < 0)
        return false;
    text.assign(static_cast<std::size_t>(bytes) / sizeof(char16_t), u'\0');
    if (bytes == 0)
        return true;
    const LONG copied = ImmGetCompositionStringW(context, which, &text[0], static_cast<DWORD>(bytes));
    if (copied < 0)
        return false;
    // The second call may copy less than the first announced, so the text is cut to what really
    // arrived.
    text.resize(std::min(text.size(), static_cast<std::size_t>(copied) / sizeof(char16_t)));
    return true;
}

void ShowComposition(View& view, const std::u16string& text, long cursor)
{
    // An empty string is sent only to clear a composition the page is showing. With none showing
    // there is nothing to clear, and the message is dropped.
    if (text.empty() && !view.composing)
        return;
    TheEngine().client.Post("Input.imeSetComposition", devtools::ImeCompositionParams(text, cursor), view.session);
    view.composing = !text.empty();
}

// The page shows the string being composed and takes the result string as
// one insertion. A result read here is not handed on, so the system makes
// no WM_IME_CHAR of it and it is inserted once; one that cannot be read
// goes the system's way and arrives as WM_IME_CHAR.
LRESULT OnImeComposition(View& view, WPARAM wParam, LPARAM lParam)
{
    HIMC context = ImmGetContext(view.window);
    if (context == nullptr)
        return DefWindowProcW(view.window, WM_IME_COMPOSITION, wParam, lParam);
    // Starts as true when the message brings no result string, since there is then nothing the
    // system must still deliver. With a result it turns true only once the string has been read.
    bool resultTaken = (lParam & GCS_RESULTSTR) == 0;
    std::u16string text;
    if ((lParam & GCS_RESULTSTR) != 0 && ReadCompositionString(context, GCS_RESULTSTR, text)) {
        resultTaken = true;
        if (!text.empty()) {
            TheEngine().client.Post("Input.insertText", {{"text", devtools::Utf8FromUtf16(text)}}, view.session);
            // The inserted result takes the composition's place in the page. With this cleared,
            // the empty composition sent by OnImeEndComposition is skipped.
            view.composing = false;
        }
    }
    // Handled after the result because one message can carry both: the finished text goes in first
    // and the next composition then starts behind it.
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

LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is null while CreateWindowExW runs and again once wkeDestroyWebWindow has
    // cleared it, so messages sent during creation and destruction get the default handling and
    // touch no view.
    View* view = reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (view == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case kNotesWaiting:   DeliverNotes(*view); return 0;
    case kFrameWaiting:   TakeNewestFrame(*view); return 0;
    case WM_PAINT:        OnPaint(*view); return 0;
    // Drawing into a device context the sender supplies, so no BeginPaint is involved.
    case WM_PRINTCLIENT: {
        RECT client = {};
        GetClientRect(window, &client);
        PaintFrame(*view, reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    // Claims the background as erased. PaintFrame fills the whole client area, and erasing first
    // would flicker.
    case WM_ERASEBKGND:   return 1;
    case WM_SIZE:
        // A hidden window starts no cast on a resize; BecameVisible reads the size current at that
        // time when the window is shown.
        if (IsWindowVisible(window))
            StartScreencast(*view, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            BecameVisible(*view);
        else
            StopScreencast(*view);
        break;
    case WM_MOUSEMOVE:
        SendMouse(*view, "mouseMoved", lParam, "none", devtools::ButtonBits(static_cast<unsigned>(wParam)), 0,
                  CurrentModifiers());
        return 0;
    case WM_LBUTTONDOWN: case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP:
        OnMouseButton(*view, message, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:   OnMouseWheel(*view, wParam, lParam); return 0;
    case WM_KEYDOWN:      OnKey(*view, true, wParam); return 0;
    case WM_KEYUP:        OnKey(*view, false, wParam); return 0;
    case WM_CHAR:         OnCharacter(*view, wParam, false); return 0;
    case WM_IME_CHAR:     OnCharacter(*view, wParam, true); return 0;
    // The page draws the composition itself: the input method's own
    // composition window stays hidden.
    case WM_IME_SETCONTEXT:
        return DefWindowProcW(window, message, wParam, lParam & ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW));
    // Kept from DefWindowProcW, which would otherwise open the system's own composition window.
    case WM_IME_STARTCOMPOSITION: return 0;
    case WM_IME_COMPOSITION:      return OnImeComposition(*view, wParam, lParam);
    case WM_IME_ENDCOMPOSITION:   return OnImeEndComposition(*view, wParam, lParam);
    case WM_SETCURSOR:
        // Only the client area has the page's cursor. TRUE ends the handling, so the class's arrow
        // does not replace it.
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(SystemCursorHandle(view->cursor));
            return TRUE;
        }
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterViewClass(HMODULE module)
{
    WNDCLASSW viewClass = {};
    viewClass.style = CS_DBLCLKS;
    viewClass.lpfnWndProc = ViewWindowProc;
    viewClass.hInstance = module;
    viewClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kViewClass;
    RegisterClassW(&viewClass);
}

}  // namespace
}  // namespace devtools

using namespace devtools;

extern "C" {

void __cdecl wkeInit()
{
    Engine& engine = TheEngine();
    if (engine.started)
        return;
    // Set before the attempt, so there is one start per load of the library: after a failure,
    // later calls return at once and usable stays false.
    engine.started = true;
    RegisterViewClass(engine.module);
    engine.chromium = devtools::MakeShellChromium();
    if (engine.chromium->Start()) {
        const devtools::PipeEnds ends = engine.chromium->TakePipeEnds();
        if (engine.client.Open(ends.commands, ends.answers)) {
            // The client must be running before the Call below, which waits for an answer for up
            // to kStartDeadlineMs and blocks the caller meanwhile.
            engine.client.Start(ReceiveEvent);
            // Chromium's first answer shows it is there to drive.
            engine.usable = !engine.client
                                 .Call("Target.setDiscoverTargets", {{"discover", true}}, std::string(),
                                       devtools::kStartDeadlineMs)
                                 .is_null();
        }
    }
    if (!engine.usable) {
        engine.client.Stop();
        engine.chromium->Stop();
        return;
    }
    CloseStartPage(engine);
}

// No view while Chromium is missing or gone: the browser then opens no tab.
WebView __cdecl wkeCreateWebWindow(std::int32_t, HWND parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height)
{
    Engine& engine = TheEngine();
    if (!engine.usable || !engine.client.Connected())
        return 0;
    json created = engine.client.Call("Target.createTarget", {{"url", "about:blank"}}, std::string(),
                                      kCommandDeadlineMs);
    // Indexing a missing key in a json object adds a null instead of throwing, so an answer
    // without the id fails the is_string check. The object check has to come first, as indexing an
    // array or a string by key throws.
    if (!created.is_object() || !created["targetId"].is_string())
        return 0;
    const std::string target = created["targetId"].get<std::string>();
    json attached = engine.client.Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}},
                                       std::string(), kCommandDeadlineMs);
    if (!attached.is_object() || !attached["sessionId"].is_string()) {
        // From here on a page exists in Chromium, so each failure path closes it; otherwise it
        // would go on running with no view to show it.
        engine.client.Post("Target.closeTarget", {{"targetId", target}}, std::string());
        return 0;
    }

    auto* view = new View;
    view->target = target;
    view->session = attached["sessionId"].get<std::string>();
    // Created without WS_VISIBLE, so no frames are asked for until the window is shown.
    view->window = CreateWindowExW(0, kViewClass, L"", WS_POPUP | WS_CLIPCHILDREN, x, y, width, height, parent,
                                   nullptr, engine.module, nullptr);
    if (view->window == nullptr) {
        engine.client.Post("Target.closeTarget", {{"targetId", target}}, std::string());
        delete view;
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        // Handles come from a counter, so a closed view's handle is not passed on to the next view
        // and a late call with it finds nothing.
        view->handle = ++engine.lastView;
        engine.views[view->handle] = view;
    }
    SetWindowLongPtrW(view->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));

    // One session's commands are carried out in order: all of this is in
    // place before the first address the browser loads.
    const std::string& session = view->session;
    engine.client.Post("Page.enable", json::object(), session);
    // Binding calls are reported only with the Runtime domain on.
    engine.client.Post("Runtime.enable", json::object(), session);
    // The script and its bindings live in a world of their own in each
    // document: the page's scripts, and those of its frames, cannot reach
    // them to report a title or a cursor of their choosing.
    for (const char* binding : {devtools::kTitleBindingName, devtools::kCursorBindingName})
        engine.client.Post("Runtime.addBinding",
                           {{"name", std::string(binding)}, {"executionContextName", std::string(devtools::kPageScriptWorld)}},
                           session);
    engine.client.Post("Page.addScriptToEvaluateOnNewDocument",
                       {{"source", std::string(devtools::kPageScript)}, {"worldName", std::string(devtools::kPageScriptWorld)}},
                       session);
    // Lets the page behave as focused whether or not Chromium counts it as the focused one.
    engine.client.Post("Emulation.setFocusEmulationEnabled", {{"enabled", true}}, session);
    // Gives the page the window's size before its first load, and sets the view's scale through
    // MetricsOf, although the screencast begins only when the window is shown.
    engine.client.Post("Emulation.setDeviceMetricsOverride", MetricsOverride(MetricsOf(*view, width, height)),
                       session);
    return view->handle;
}

void __cdecl wkeDestroyWebWindow(WebView handle)
{
    Engine& engine = TheEngine();
    View* view = nullptr;
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        auto found = engine.views.find(handle);
        if (found == engine.views.end())
            return;
        view = found->second;
        // The order matters: the view leaves the map first, under the lock, so no later lookup
        // finds it; then its window goes, and the memory last. Strings handed out from the view
        // end with it.
        engine.views.erase(found);
    }
    engine.client.Post("Target.closeTarget", {{"targetId", view->target}}, std::string());
    // The window may be gone already, since Windows destroys an owned popup together with its
    // owner.
    if (IsWindow(view->window)) {
        // Cleared before DestroyWindow, whose messages would otherwise reach the handlers of a
        // view being taken down.
        SetWindowLongPtrW(view->window, GWLP_USERDATA, 0);
        DestroyWindow(view->window);
    }
    delete view;
}

HWND __cdecl wkeGetWindowHandle(WebView handle)
{
    View* view = FindView(handle);
    return view ? view->window : nullptr;
}

void __cdecl wkeLoadURL(WebView handle, const char* url)
{
    View* view = FindView(handle);
    if (view == nullptr || url == nullptr)
        return;
    // Set before the command is posted, so wkeIsLoadComplete answers no from this moment and not
    // only once Chromium reports the load.
    view->loading = true;
    TheEngine().client.Post("Page.navigate", {{"url", devtools::NavigableAddress(url)}}, view->session);
}

void __cdecl wkeShowWindow(WebView handle, std::int32_t show)
{
    View* view = FindView(handle);
    if (view == nullptr)
        return;
    // When this changes the visibility, WM_SHOWWINDOW has already run BecameVisible. The second
    // run below then finds a cast of the same size and does not restart it.
    ShowWindow(view->window, show ? SW_SHOW : SW_HIDE);
    // A window made visible by its style alone hears no WM_SHOWWINDOW.
    if (show)
        BecameVisible(*view);
}

const char* __cdecl wkeGetString(EngineString text)
{
    // The reverse of HandOut: the handle is the address of the text itself.
    const char* pointer = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(text));
    return pointer ? pointer : kEmpty;
}

const char* __cdecl wkeGetURL(WebView handle)
{
    View* view = FindView(handle);
    // The pointer leads into the view's own string and holds until DeliverNotes stores another
    // address or the view is destroyed. An unknown handle gets kEmpty, not null.
    return view ? view->address.c_str() : kEmpty;
}

WkeBool __cdecl wkeIsLoadComplete(WebView handle)
{
    View* view = FindView(handle);
    // An unknown handle counts as not complete.
    return view != nullptr && !view->loading;
}

WkeBool __cdecl wkeCanGoBack(WebView handle)
{
    View* view = FindView(handle);
    return view != nullptr && HasHistoryEntry(*view, -1);
}

WkeBool __cdecl wkeCanGoForward(WebView handle)
{
    View* view = FindView(handle);
    return view != nullptr && HasHistoryEntry(*view, +1);
}

void __cdecl wkeStopLoading(WebView handle)
{
    if (View* view = FindView(handle)) {
        TheEngine().client.Post("Page.stopLoading", json::object(), view->session);
        // Counts as complete at once, without waiting for Chromium to confirm the stop.
        view->loading = false;
    }
}

void __cdecl wkeReload(WebView handle)
{
    if (View* view = FindView(handle)) {
        view->loading = true;
        TheEngine().client.Post("Page.reload", json::object(), view->session);
    }
}

void __cdecl wkeGoBack(WebView handle)
{
    if (View* view = FindView(handle))
        GoToHistoryEntry(*view, -1);
}

void __cdecl wkeGoForward(WebView handle)
{
    if (View* view = FindView(handle))
        GoToHistoryEntry(*view, +1);
}

void __cdecl wkeOnTitleChanged(WebView handle, WkeTitleChangedHandler handler, std::uint32_t param)
{
    if (View* view = FindView(handle)) {
        // The new handler replaces the one before, and null turns the reports off, as DeliverNotes
        // checks it before each call. param is handed back unchanged.
        view->onTitle = handler;
        view->titleParam = param;
    }
}

void __cdecl wkeOnCreateView(WebView handle, WkeCreateViewHandler handler, std::uint32_t param)
{
    if (View* view = FindView(handle)) {
        view->onCreateView = handler;
        view->createViewParam = param;
    }
}

void __cdecl wkeOnURLChanged2(WebView handle, WkeURLChangedHandler handler, std::uint32_t param)
{
    if (View* view = FindView(handle)) {
        view->onAddress = handler;
        view->addressParam = param;
    }
}

}  // extern "C"

// Chromium ends with the library: on FreeLibrary the reader is stopped and
// the pipes closed first; at process exit every other thread is gone
// already and only the stop command is left to run (the pipes close with
// the process, which would end Chromium by itself a moment later).
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    Engine& engine = TheEngine();
    if (reason == DLL_PROCESS_ATTACH) {
        engine.module = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        // From here on wkeCreateWebWindow makes no more views.
        engine.usable = false;
        // A null reserved means FreeLibrary, and any other value means the process is ending.
        if (reserved == nullptr) {
            engine.client.Stop();
            // The class points at ViewWindowProc in this library, so it must not outlast the
            // library's code. Windows refuses this while a window of the class still exists.
            UnregisterClassW(kViewClass, instance);
        }
        // Null when wkeInit was never called.
        if (engine.chromium)
            engine.chromium->Stop();
    }
    return TRUE;
}
