/*
 * Stands in for the engine by filling WKEApi with plain functions that find their state through
 * FakeEngine::active. An entry point first goes through Record, which logs the call and runs the
 * test's hook for that name, and only then works out its answer, so a hook can still change it.
 * Real windows can back the views; their window procedure reports destruction to the test and
 * keeps the list of living windows right. CallsMatch then compares the log with the calls a test
 * expects.
 */
#include <gtest/gtest.h>

#include "tests/unit/support/fake_engine.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

// The entry points carry no context argument, so this pointer is their only way to the fake. It
// holds one instance, and a second fake alive at the same time would take it over.
FakeEngine* FakeEngine::active = nullptr;

HWND MakeViewWindow(FakeEngine& engine, WebView view);
void ForgetViewWindow(FakeEngine& engine, HWND window);

namespace {

// The call is logged before its hook runs, so calls made from inside the hook come after it in the
// log. With no active fake nothing is logged.
void Record(const char* name, std::vector<std::uint32_t> arguments = {}, std::string text = {})
{
    FakeEngine* engine = FakeEngine::active;
    if (!engine)
        return;
    engine->calls.emplace_back(name, std::move(arguments), std::move(text));
    auto hook = engine->during.find(name);
    // An entry may exist with an empty function, and calling that would throw.
    if (hook == engine->during.end() || !hook->second)
        return;
    // Copies: the hook may call into the browser, which calls the engine
    // again, and may replace itself.
    EngineCall call = engine->calls.back();
    std::function<void(const EngineCall&)> action = hook->second;
    action(call);
}

const char kViewWindowClass[] = "PelitravionTestViewWindow";
std::map<HWND, int> pressesOnViewWindows;

// Searches by value because the map is keyed by view. Entries stay in viewWindows after their
// window has gone, so the view can still be named during WM_DESTROY; 0 means the window was not
// found.
WebView ViewOfWindow(const FakeEngine& engine, HWND window)
{
    for (const auto& entry : engine.viewWindows) {
        if (entry.second == window)
            return entry.first;
    }
    return 0;
}

LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
        ++pressesOnViewWindows[window];
    FakeEngine* engine = FakeEngine::active;
    if (message == WM_DESTROY && engine && engine->whenViewWindowDestroyed) {
        // A copy: the hook may replace itself.
        std::function<void(WebView)> hook = engine->whenViewWindowDestroyed;
        // The window still exists at this point and its view is still listed, so the hook may
        // notify the browser as if from inside the destruction.
        hook(ViewOfWindow(*engine, window));
    }
    // Gone for good: its handle may soon name another window.
    if (message == WM_NCDESTROY && engine)
        ForgetViewWindow(*engine, window);
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterViewWindowClass()
{
    HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    // The class stays registered for the process, so later fakes find it here and registration
    // happens once.
    if (GetClassInfoExA(module, kViewWindowClass, &windowClass))
        return;
    windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ViewWindowProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kViewWindowClass;
    RegisterClassExA(&windowClass);
}

// Window handles have 32 significant bits, so the log loses nothing by the cast.
std::uint32_t Handle(HWND window) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)); }

extern "C" {

void __cdecl FakeInit() { Record("wkeInit"); }

WebView __cdecl FakeCreateWebWindow(std::int32_t kind, HWND parent, std::int32_t x, std::int32_t y,
                                    std::int32_t width, std::int32_t height)
{
    Record("wkeCreateWebWindow", {std::uint32_t(kind), Handle(parent), std::uint32_t(x), std::uint32_t(y),
                                  std::uint32_t(width), std::uint32_t(height)});
    FakeEngine* engine = FakeEngine::active;
    // An empty queue answers 0, the failed creation; a queued 0 does the same but is used up, and
    // no window is made for it.
    if (!engine || engine->viewsToCreate.empty())
        return 0;
    WebView view = engine->viewsToCreate.front();
    engine->viewsToCreate.pop_front();
    if (engine->makeViewWindows && view != 0)
        MakeViewWindow(*engine, view);
    return view;
}

// Only logs: the view's window stays until the browser or the fake's destructor destroys it.
void __cdecl FakeDestroyWebWindow(WebView view) { Record("wkeDestroyWebWindow", {view}); }

HWND __cdecl FakeGetWindowHandle(WebView view)
{
    Record("wkeGetWindowHandle", {view});
    FakeEngine* engine = FakeEngine::active;
    if (!engine)
        return nullptr;
    auto found = engine->viewWindows.find(view);
    return found == engine->viewWindows.end() ? nullptr : found->second;
}

void __cdecl FakeLoadURL(WebView view, const char* url) { Record("wkeLoadURL", {view}, url ? url : ""); }
void __cdecl FakeShowWindow(WebView view, std::int32_t show)
{
    Record("wkeShowWindow", {view, std::uint32_t(show)});
    FakeEngine* engine = FakeEngine::active;
    if (!engine || !engine->makeViewWindows)
        return;
    auto found = engine->viewWindows.find(view);
    // The entry may outlast its window, so the handle is checked before use.
    if (found != engine->viewWindows.end() && IsWindow(found->second))
        ShowWindow(found->second, show ? SW_SHOW : SW_HIDE);
}

const char* __cdecl FakeGetString(EngineString text)
{
    Record("wkeGetString", {text});
    // The EngineString is the text's own address, as MakeString made it.
    return reinterpret_cast<const char*>(text);
}

const char* __cdecl FakeGetURL(WebView view)
{
    Record("wkeGetURL", {view});
    FakeEngine* engine = FakeEngine::active;
    if (!engine)
        return nullptr;
    auto found = engine->urls.find(view);
    // A view without an entry answers an empty text, while an entry holding null answers null; a
    // test can set up either.
    return found == engine->urls.end() ? "" : found->second;
}

WkeBool __cdecl FakeIsLoadComplete(WebView view)
{
    Record("wkeIsLoadComplete", {view});
    // Read after Record, so a wkeIsLoadComplete hook can still change loadComplete. One value
    // serves all views.
    return FakeEngine::active ? FakeEngine::active->loadComplete : 1;
}

WkeBool __cdecl FakeCanGoBack(WebView view)
{
    Record("wkeCanGoBack", {view});
    return FakeEngine::active ? FakeEngine::active->canGoBack : 0;
}

WkeBool __cdecl FakeCanGoForward(WebView view)
{
    Record("wkeCanGoForward", {view});
    return FakeEngine::active ? FakeEngine::active->canGoForward : 0;
}

// Stopping leaves loadComplete as the test set it.
void __cdecl FakeStopLoading(WebView view) { Record("wkeStopLoading", {view}); }
void __cdecl FakeReload(WebView view) { Record("wkeReload", {view}); }
void __cdecl FakeGoBack(WebView view) { Record("wkeGoBack", {view}); }
void __cdecl FakeGoForward(WebView view) { Record("wkeGoForward", {view}); }

void __cdecl FakeOnTitleChanged(WebView view, WkeTitleChangedHandler handler, std::uint32_t param)
{
    Record("wkeOnTitleChanged", {view, param});
    // One slot serves all views and the last registration wins; param is logged but not kept.
    if (FakeEngine::active)
        FakeEngine::active->titleHandler = handler;
}

void __cdecl FakeOnCreateView(WebView view, WkeCreateViewHandler handler, std::uint32_t param)
{
    Record("wkeOnCreateView", {view, param});
    if (FakeEngine::active)
        FakeEngine::active->createViewHandler = handler;
}

void __cdecl FakeOnURLChanged2(WebView view, WkeURLChangedHandler handler, std::uint32_t param)
{
    Record("wkeOnURLChanged2", {view, param});
    if (FakeEngine::active)
        FakeEngine::active->urlHandler = handler;
}

}  // extern "C"

std::string Describe(const EngineCall* call)
{
    if (!call)
        return "-";
    std::ostringstream text;
    text << *call;
    return text.str();
}

}  // namespace

bool EngineCall::operator==(const EngineCall& other) const
{
    return name == other.name && arguments == other.arguments && text == other.text;
}

std::ostream& operator<<(std::ostream& out, const EngineCall& call)
{
    out << call.name;
    for (std::uint32_t argument : call.arguments)
        out << ' ' << argument;
    if (!call.text.empty())
        out << " \"" << call.text << '"';
    return out;
}

FakeEngine::FakeEngine()
{
    active = this;
    WKEApi.wkeInit = FakeInit;
    WKEApi.wkeCreateWebWindow = FakeCreateWebWindow;
    WKEApi.wkeDestroyWebWindow = FakeDestroyWebWindow;
    WKEApi.wkeGetWindowHandle = FakeGetWindowHandle;
    WKEApi.wkeLoadURL = FakeLoadURL;
    WKEApi.wkeShowWindow = FakeShowWindow;
    WKEApi.wkeGetString = FakeGetString;
    WKEApi.wkeGetURL = FakeGetURL;
    WKEApi.wkeIsLoadComplete = FakeIsLoadComplete;
    WKEApi.wkeCanGoBack = FakeCanGoBack;
    WKEApi.wkeCanGoForward = FakeCanGoForward;
    WKEApi.wkeStopLoading = FakeStopLoading;
    WKEApi.wkeReload = FakeReload;
    WKEApi.wkeGoBack = FakeGoBack;
    WKEApi.wkeGoForward = FakeGoForward;
    WKEApi.wkeOnTitleChanged = FakeOnTitleChanged;
    WKEApi.wkeOnCreateView = FakeOnCreateView;
    WKEApi.wkeOnURLChanged2 = FakeOnURLChanged2;
    WKEReady = 1;
}

HWND MakeViewWindow(FakeEngine& engine, WebView view)
{
    RegisterViewWindowClass();
    std::string title = "view " + std::to_string(view);
    // Created without WS_VISIBLE, so it stays hidden until wkeShowWindow.
    HWND window = CreateWindowExA(0, kViewWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 1200, 700,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // madeWindows_ is for the clean-up and viewWindows for the answers. If a view is handed out
    // twice, the map keeps only the newer window while the list keeps both.
    engine.madeWindows_.push_back(window);
    engine.viewWindows[view] = window;
    return window;
}

void ForgetViewWindow(FakeEngine& engine, HWND window)
{
    engine.madeWindows_.erase(std::remove(engine.madeWindows_.begin(), engine.madeWindows_.end(), window),
                              engine.madeWindows_.end());
}

int FakeEngine::PressesOn(HWND viewWindow)
{
    auto found = pressesOnViewWindows.find(viewWindow);
    // Uses find rather than indexing, so that asking about a window adds no entry.
    return found == pressesOnViewWindows.end() ? 0 : found->second;
}

FakeEngine::~FakeEngine()
{
    // Dropped first, so that destroying the remaining windows does not call into a test that may
    // be over.
    whenViewWindowDestroyed = nullptr;
    // A copy: each window leaves the list as it is destroyed.
    std::vector<HWND> alive;
    // ForgetViewWindow edits madeWindows_ during each DestroyWindow; looping over that list itself
    // would invalidate the iterators.
    alive.swap(madeWindows_);
    for (HWND window : alive) {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    WKEReady = 0;
    WKEApi = WkeEntryPoints{};
    active = nullptr;
}

EngineString FakeEngine::MakeString(const char* utf8)
{
    strings_.push_back(utf8);
    // No copy is made: the text must outlive every use of the returned value.
    return static_cast<EngineString>(reinterpret_cast<std::uintptr_t>(utf8));
}

std::vector<EngineCall> OpenCalls(WebView view)
{
    return {{"wkeCreateWebWindow", {0, 0, 0, 0, 1200, 700}}, {"wkeOnCreateView", {view, 0}},
            {"wkeOnTitleChanged", {view, 0}}, {"wkeOnURLChanged2", {view, 0}}, {"wkeGetWindowHandle", {view}},
            {"wkeShowWindow", {view, 1}}};
}

::testing::AssertionResult CallsMatch(const std::vector<EngineCall>& actual,
                                      const std::vector<EngineCall>& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::ostringstream report;
    report << "engine calls differ (expected | actual):\n";
    // Runs to the longer list: with 3 expected calls and 2 recorded, row 3 shows "-" on the right
    // and is starred.
    std::size_t rows = std::max(actual.size(), expected.size());
    for (std::size_t row = 0; row < rows; ++row) {
        const EngineCall* wanted = row < expected.size() ? &expected[row] : nullptr;
        const EngineCall* seen = row < actual.size() ? &actual[row] : nullptr;
        bool same = wanted && seen && *wanted == *seen;
        // Left alignment pads the expected column only; it is switched back so that the next row
        // number is right-aligned.
        report << (same ? "  " : "* ") << std::setw(3) << row + 1 << "  " << std::left << std::setw(44)
               << Describe(wanted) << std::right << " | " << Describe(seen) << '\n';
    }
    return ::testing::AssertionFailure() << report.str();
}
