#include "engines/devtools/view_window.h"

#include "engines/devtools/address_text.h"
#include "engines/devtools/downloads.h"
#include "engines/devtools/modal_dialogs.h"
#include "engines/devtools/note_pacing.h"
#include "engines/devtools/page_actions.h"
#include "engines/devtools/page_dialogs.h"
#include "engines/devtools/page_input.h"
#include "engines/devtools/page_recovery.h"
#include "engines/devtools/page_target.h"
#include "engines/devtools/popups.h"
#include "engines/devtools/view_frames.h"
#include "engines/devtools/view_input.h"
#include "engines/devtools/view_notice.h"
#include "ui/support/guards.h"

using nlohmann::json;

namespace devtools {

namespace {

const wchar_t kViewClass[] = L"PelitravionDevToolsView";
constexpr int kScreencastQuality = 80;
constexpr UINT_PTR kPacingTimer = 1;   // the next title or address is due

HCURSOR SystemCursorHandle(SystemCursor cursor)
{
    // SetCursor with a null handle takes the cursor off the screen.
    if (cursor == SystemCursor::kHidden)
        return nullptr;
    // The enum's values are used as the numbers of Windows' own cursors, so a value added to it
    // must be such a number too.
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(cursor)));
}

// The page reports its cursor after the mouse moved, so the cursor changes
// now, without waiting for the next move, when the mouse is over the view.
void ShowPageCursor(View& view, SystemCursor cursor)
{
    // Kept as well as set, because OnSetCursor puts it back at each later mouse move.
    view.cursor = cursor;
    POINT mouse = {};
    // With the mouse captured the view owns the cursor even outside its window; otherwise another
    // window under the mouse must keep its own.
    if (GetCapture() == view.window || (GetCursorPos(&mouse) && WindowFromPoint(mouse) == view.window))
        SetCursor(SystemCursorHandle(cursor));
}

// Whether a note of a kind handed on last at lastAt may go now; when not,
// the view's timer brings it when it is due.
bool NoteDue(View& view, bool handedOn, DWORD lastAt, DWORD now)
{
    // The delay is in milliseconds, and 0 means the note may go at once.
    const DWORD delay = NoteDelay(handedOn, lastAt, now);
    if (delay == 0)
        return true;
    // Titles and addresses share this timer, and setting it again replaces the earlier delay. Each
    // delivery asks again for whatever still waits, so a timer that fires early is just set anew.
    SetTimer(view.window, kPacingTimer, delay, nullptr);
    return false;
}

// The notes after a dialog wait for it in the view's notes, so they come
// in order, delivered while the dialog shows.
void PutBack(View& view, std::vector<Note>::iterator from, std::vector<Note>::iterator to)
{
    // The caller must not hold the lock, since a std::mutex cannot be taken twice by one thread.
    std::lock_guard<std::mutex> hold(TheEngine().lock);
    // They go to the front because notes that arrived since DeliverNotes emptied the list are
    // newer.
    view.notes.insert(view.notes.begin(), from, to);
    // When a kNotesWaiting message is already on its way, it brings these notes too.
    if (!view.notes.empty() && !view.notesPosted) {
        view.notesPosted = true;
        PostMessageW(view.window, kNotesWaiting, 0, 0);
    }
}

// Hands one note to the code for its kind. The view may be gone when this returns, so DeliverNotes
// looks it up again before the next note.
void DeliverNote(View& view, const Note& note)
{
    switch (note.kind) {
    case Note::kNewWindow:
        OfferPopup(view, note);
        return;
    case Note::kDialog:
        // A dialog that HeldWhileModal takes is not shown from here.
        if (!HeldWhileModal(view, note))
            ShowPageDialog(view, note.params);
        return;
    case Note::kDialogClosed:
        EndPageDialog(view);
        return;
    case Note::kDownload: {
        // Holding and asking both use the copy that went through AcceptDownload, not the note as
        // it came.
        Note accepted = note;
        if (AcceptDownload(view, accepted) && !HeldWhileModal(view, accepted))
            AskAboutDownload(view, accepted.params);
        return;
    }
    case Note::kDownloadEnded:
        if (!HeldWhileModal(view, note))
            ReceiveDownloadEnd(note.params);
        return;
    case Note::kAction:
        TakePageAction(view, note.text, note.number);
        return;
    case Note::kFileChooser:
        TakeFileChooser(view, note.text, note.number);
        return;
    case Note::kLinkInNewTab:
        // No popup of Chromium's shows it: the new view loads the address.
        if (view.onCreateView)
            view.onCreateView(view.handle, view.createViewParam, 0, HandOutString(view, AsciiAddress(note.text)));
        return;
    default:
        return;
    }
}

// The address and the title first, each when its turn has come, then the
// other notes in order.
LRESULT DeliverNotes(View& view)
{
    std::vector<Note> notes;
    bool cursorReported;
    SystemCursor cursor;
    bool titleDue = false, addressDue = false;
    std::string title, address;
    // One reading serves the due checks and the times noted below, so both work from the same
    // moment.
    const DWORD now = GetTickCount();
    // A window timer repeats until it is killed. NoteDue sets it again below if a title or address
    // is still too early.
    KillTimer(view.window, kPacingTimer);
    {
        // What the window shares with other threads is taken out in one go, and the lock is free
        // again before a handler runs: PutBack takes the same lock.
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        notes.swap(view.notes);
        // From here on a new note needs a new message, even while this delivery is still at work.
        view.notesPosted = false;
        cursorReported = view.cursorReported;
        cursor = view.reportedCursor;
        view.cursorReported = false;
        // NoteDue is asked just when an address waits, or it would set the timer for nothing. An
        // address that is too early stays in newestAddress.
        if (view.addressWaiting && NoteDue(view, view.addressHandedOn, view.addressHandedAt, now)) {
            addressDue = true;
            address.swap(view.newestAddress);
            view.addressWaiting = false;
        }
        if (view.titleWaiting && NoteDue(view, view.titleHandedOn, view.titleHandedAt, now)) {
            titleDue = true;
            title.swap(view.newestTitle);
            view.titleWaiting = false;
            view.titleFromStop = false;
        }
    }
    if (cursorReported)
        ShowPageCursor(view, cursor);
    // Copied now, because after a handler has closed the view its handle can no longer be read
    // from it.
    const WebView handle = view.handle;
    // A handler may close this very view; nothing of it is touched then.
    if (addressDue) {
        // Noted before the handler runs, since the view may not outlive it.
        view.addressHandedOn = true;
        view.addressHandedAt = now;
        // Unlike a title, an address equal to the current one is not handed on again, though its
        // time is noted.
        if (address != view.address) {
            // The handler gets the view's handle and no text, so the new address must be in the
            // view before the call.
            view.address = address;
            if (view.onAddress)
                view.onAddress(handle, view.addressParam);
        }
    }
    // Every title is handed on, the same text as before too: the browser
    // shows a loading caption until it hears one for the load.
    if (titleDue && FindView(handle) == &view) {
        view.titleHandedOn = true;
        view.titleHandedAt = now;
        view.title = title;
        if (view.onTitle)
            view.onTitle(handle, view.titleParam, HandOutString(view, title));
    }
    for (auto note = notes.begin(); note != notes.end(); ++note) {
        // An earlier handler may have closed the view; the notes left over are dropped with it.
        if (FindView(handle) != &view)
            return 0;
        // With the notes A, dialog, B and C, A is delivered, B and C go back into the view, and
        // then the dialog is shown. Putting them back afterwards would leave them out of reach
        // while it is up.
        if (note->kind == Note::kDialog)
            PutBack(view, note + 1, notes.end());
        DeliverNote(view, *note);
        // The later notes are in the view's list again, so going on here would deliver them twice.
        if (note->kind == Note::kDialog)
            return 0;
    }
    return 0;
}

// The display's DPI, read once: the process is DPI-aware, so the view
// windows' pixels are the screen's.
int DisplayDpi()
{
    static const int dpi = ScreenDpi(LOGPIXELSX);
    return dpi;
}

// Works out the page's size from the window's pixels and the view's zoom. It also stores the scale
// in the view, so a caller that just wants the numbers changes view.scale too.
PageMetrics MetricsOf(View& view, int pixelWidth, int pixelHeight)
{
    PageMetrics metrics = MetricsForWindow(pixelWidth, pixelHeight, DisplayDpi(), ZoomFactor(view.zoomLevel));
    view.scale = metrics.scale;
    return metrics;
}

// Width and height go out in CSS pixels, with the number of device pixels to each as the scale
// factor.
json MetricsOverride(const PageMetrics& metrics)
{
    return {{"width", metrics.cssWidth},
            {"height", metrics.cssHeight},
            {"deviceScaleFactor", metrics.scale},
            {"mobile", false}};
}

// A view without its page yet asks for frames once the page is made.
void StartScreencast(View& view, int width, int height)
{
    // A minimised window reports 0 by 0, which is no size to lay a page out in.
    if (width <= 0 || height <= 0 || view.page != PageStep::kReady)
        return;
    Engine& engine = TheEngine();
    // Sent even when the window's size is unchanged, because the zoom also goes into the metrics.
    engine.client.Post("Emulation.setDeviceMetricsOverride", MetricsOverride(MetricsOf(view, width, height)),
                       view.session);
    // A screencast of this very size goes on undisturbed.
    if (view.casting && view.castWidth == width && view.castHeight == height)
        return;
    // The size limits are given when a cast starts, so going from 800 by 600 to 1000 by 600 stops
    // the old cast and starts one with the new limits.
    if (view.casting)
        engine.client.Post("Page.stopScreencast", json::object(), view.session);
    // The limits are window pixels, not CSS pixels, so a frame is no larger than the window that
    // draws it.
    engine.client.Post("Page.startScreencast",
                       {{"format", "jpeg"}, {"quality", kScreencastQuality}, {"maxWidth", width},
                        {"maxHeight", height}, {"everyNthFrame", 1}},
                       view.session);
    view.casting = true;
    view.castWidth = width;
    view.castHeight = height;
}

// Leaves casting false, so the next StartScreencast asks for frames again even at the same size.
void StopScreencast(View& view)
{
    if (!view.casting || view.page != PageStep::kReady)
        return;
    TheEngine().client.Post("Page.stopScreencast", json::object(), view.session);
    view.casting = false;
}

// The page's frame, or what the view says in its place.
void PaintView(View& view, HDC dc)
{
    // The whole client area is drawn, not just the invalid part; WM_ERASEBKGND counts on that.
    RECT client = {};
    GetClientRect(view.window, &client);
    if (view.notice != ViewNotice::kNone)
        PaintNotice(view, dc, client);
    else
        PaintFrame(view, dc, client);
}

// A new frame is painted the moment it is taken, without a trip through
// WM_PAINT: a click's answer shows a tenth of a millisecond sooner. A
// notice over the page hides it, and stays as it is.
LRESULT OnFrameWaiting(View& view)
{
    if (!TakeNewestFrame(view) || view.notice != ViewNotice::kNone)
        return 0;
    const WindowDC dc(view.window);
    if (dc.get() == nullptr)
        InvalidateRect(view.window, nullptr, FALSE);
    else
        PaintView(view, dc.get());
    return 0;
}

// BeginPaint also marks the window as painted; without it Windows would go on sending WM_PAINT.
LRESULT OnPaint(View& view)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(view.window, &paint);
    PaintView(view, dc);
    EndPaint(view.window, &paint);
    return 0;
}

// The device context belongs to whoever sent the message, so there is no BeginPaint or EndPaint
// here.
LRESULT OnPrintClient(View& view, HDC dc)
{
    PaintView(view, dc);
    return 0;
}

// The pacing timer works as a single shot, because DeliverNotes kills it first.
LRESULT OnTimer(View& view, WPARAM timer)
{
    if (timer == kPacingTimer)
        return DeliverNotes(view);
    if (timer == kHangCheckTimer)
        OnHangCheck(view);
    return 0;
}

LRESULT OnPageMadeMessage(View& view)
{
    OnPageMade(view);
    return 0;
}

LRESULT OnPagePreparedMessage(View& view)
{
    OnPagePrepared(view);
    return 0;
}

LRESULT OnEngineChangedMessage(View& view)
{
    OnEngineChanged(view);
    return 0;
}

LRESULT OnPageCrashedMessage(View& view)
{
    OnPageCrashed(view);
    return 0;
}

LRESULT OnPageAnsweredMessage(View& view)
{
    OnPageAnswered(view);
    return 0;
}

// Frames are asked for only while the window shows.
LRESULT OnSize(View& view, WPARAM, LPARAM lParam)
{
    // A hidden view that is resized needs nothing here: BecameVisible reads the client size when
    // the view is shown.
    if (IsWindowVisible(view.window))
        StartScreencast(view, LOWORD(lParam), HIWORD(lParam));
    return 0;
}

LRESULT OnShowWindow(View& view, WPARAM wParam, LPARAM lParam)
{
    // This message comes just before the window appears or disappears, so BecameVisible starts the
    // cast without asking IsWindowVisible.
    if (wParam) {
        BecameVisible(view);
    } else {
        StopScreencast(view);
        HideFrames(view);
    }
    return DefWindowProcW(view.window, WM_SHOWWINDOW, wParam, lParam);
}

LRESULT OnSetCursor(View& view, WPARAM wParam, LPARAM lParam)
{
    // Borders and the like keep the system's cursors.
    if (LOWORD(lParam) != HTCLIENT)
        return DefWindowProcW(view.window, WM_SETCURSOR, wParam, lParam);
    SetCursor(SystemCursorHandle(view.cursor));
    // TRUE ends the handling of the message; the default procedure would put the class's arrow
    // back.
    return TRUE;
}

LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    View* view = reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Windows sends messages while CreateWindowExW is still running, before a view is attached.
    if (view == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // Stands ahead of the switch because the cases return from it, and some may close the view.
    NoteUserInput(*view, message, wParam);
    switch (message) {
    case kNotesWaiting:           return DeliverNotes(*view);
    case kFrameWaiting:           return OnFrameWaiting(*view);
    case kAskWaiting:             return ShowWhatWaits(*view);
    case kPageMade:               return OnPageMadeMessage(*view);
    case kPagePrepared:           return OnPagePreparedMessage(*view);
    case kEngineChanged:          return OnEngineChangedMessage(*view);
    case kPageCrashed:            return OnPageCrashedMessage(*view);
    case kPageAnswered:           return OnPageAnsweredMessage(*view);
    case WM_TIMER:                return OnTimer(*view, wParam);
    case WM_PAINT:                return OnPaint(*view);
    case WM_PRINTCLIENT:          return OnPrintClient(*view, reinterpret_cast<HDC>(wParam));
    case WM_ERASEBKGND:           return 1;   // painting covers every pixel
    case WM_SIZE:                 return OnSize(*view, wParam, lParam);
    case WM_SHOWWINDOW:           return OnShowWindow(*view, wParam, lParam);
    case WM_SETCURSOR:            return OnSetCursor(*view, wParam, lParam);
    case WM_MOUSEMOVE:            return OnMouseMove(*view, wParam, lParam);
    // With CS_DBLCLKS the second press of a double click arrives as a DBLCLK message in place of a
    // DOWN, so leaving those out would lose a press.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:            return OnMouseButton(*view, message, wParam, lParam);
    case WM_MOUSEWHEEL:           return OnMouseWheel(*view, wParam, lParam);
    case WM_KEYDOWN:              return OnKey(*view, true, wParam);
    case WM_KEYUP:                return OnKey(*view, false, wParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:             return OnSystemKey(*view, message, wParam, lParam);
    case WM_CHAR:                 return OnCharacter(*view, wParam, false);
    case WM_IME_CHAR:             return OnCharacter(*view, wParam, true);
    case WM_IME_SETCONTEXT:       return OnImeSetContext(*view, wParam, lParam);
    case WM_IME_STARTCOMPOSITION: return OnImeStartComposition(*view, wParam, lParam);
    case WM_IME_COMPOSITION:      return OnImeComposition(*view, wParam, lParam);
    case WM_IME_ENDCOMPOSITION:   return OnImeEndComposition(*view, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

EngineString HandOutString(View& view, const std::string& text)
{
    // Copied first, so the address handed out points into the view and not into a caller's
    // temporary. It goes stale at the next call for this view, or when the view goes.
    view.lastString = text;
    return static_cast<EngineString>(reinterpret_cast<std::uintptr_t>(view.lastString.c_str()));
}

void RegisterViewClass(HMODULE module)
{
    WNDCLASSW viewClass = {};
    // Without this style Windows sends no double-click messages.
    viewClass.style = CS_DBLCLKS;
    viewClass.lpfnWndProc = ViewWindowProc;
    viewClass.hInstance = module;
    viewClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kViewClass;
    RegisterClassW(&viewClass);
}

// Windows refuses this while a window of the class exists, so the views' windows must be destroyed
// first.
void UnregisterViewClass(HMODULE module)
{
    UnregisterClassW(kViewClass, module);
}

// The window is a popup, so parent is its owner and x and y are screen coordinates.
// WS_CLIPCHILDREN keeps the view's painting off its child windows. The result is null when
// creation fails.
HWND CreateViewWindow(HWND parent, int x, int y, int width, int height, HMODULE module)
{
    return CreateWindowExW(0, kViewClass, L"", WS_POPUP | WS_CLIPCHILDREN, x, y, width, height, parent, nullptr,
                           module, nullptr);
}

json DeviceMetricsFor(View& view, int pixelWidth, int pixelHeight)
{
    return MetricsOverride(MetricsOf(view, pixelWidth, pixelHeight));
}

// Shown: Chromium hears that this page is the one in front (input to an
// opener stalls while a popup it opened counts as in front) and starts
// sending frames.
void BecameVisible(View& view)
{
    // Done before the check below, so it happens for a view whose page is not ready too.
    ShowFrames(view);
    if (view.page != PageStep::kReady)
        return;
    TheEngine().client.Post("Target.activateTarget", {{"targetId", view.target}}, std::string());
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    RECT client = {};
    GetClientRect(view.window, &client);
    StartScreencast(view, client.right, client.bottom);
}

}  // namespace devtools
