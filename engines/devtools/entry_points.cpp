// The engine library's entry points, as the browser calls them on its
// thread, and its DllMain.
#include "engines/devtools/cdp_events.h"
#include "engines/devtools/engine_state.h"
#include "engines/devtools/downloads.h"
#include "engines/devtools/event_routing.h"
#include "engines/devtools/history.h"
#include "engines/devtools/page_dialogs.h"
#include "engines/devtools/page_input.h"
#include "engines/devtools/popups.h"
#include "engines/devtools/view_window.h"

using nlohmann::json;
using namespace devtools;

namespace {

const char kEmpty[] = "";
// A blank page's renderer answers in a few milliseconds; one that does not
// holds the browser back no longer than this.
constexpr DWORD kPreparedDeadlineMs = 1000;

// Chromium started and connected; true once it answers.
bool StartChromium(Engine& engine)
{
    engine.chromium = MakeChromium();
    if (!engine.chromium || !engine.chromium->Start())
        return false;
    const PipeEnds ends = engine.chromium->TakePipeEnds();
    if (!engine.client.Open(ends.commands, ends.answers))
        return false;
    engine.client.Start(ReceiveEvent);
    // Chromium's first answer shows it is there to drive.
    return !engine.client.Call("Target.setDiscoverTargets", {{"discover", true}}, std::string(), kStartDeadlineMs)
                .is_null();
}

// One session's commands are carried out in order: all of this is in
// place before the first address the browser loads.
void PreparePage(Engine& engine, View& view, int width, int height)
{
    const std::string& session = view.session;
    engine.client.Post("Page.enable", json::object(), session);
    // Binding calls are reported only with the Runtime domain on.
    engine.client.Post("Runtime.enable", json::object(), session);
    // The script and its bindings live in a world of their own in each
    // document: the page's scripts, and those of its frames, cannot reach
    // them to report a title or a cursor of their choosing.
    for (const char* binding : {kTitleBindingName, kCursorBindingName})
        engine.client.Post("Runtime.addBinding",
                           {{"name", std::string(binding)}, {"executionContextName", std::string(kPageScriptWorld)}},
                           session);
    // A popup's page may have its document already: the script runs in it now.
    engine.client.Post("Page.addScriptToEvaluateOnNewDocument",
                       {{"source", std::string(kPageScript)},
                        {"worldName", std::string(kPageScriptWorld)},
                        {"runImmediately", !view.adoptedAddress.empty()}},
                       session);
    engine.client.Post("Emulation.setFocusEmulationEnabled", {{"enabled", true}}, session);
    engine.client.Post("Emulation.setDeviceMetricsOverride", DeviceMetricsFor(view, width, height), session);
    // The page's renderer has taken all of it once it answers this: a first
    // load that moves the page to another renderer before then would start
    // that one without the script and the bindings, and no title would come.
    engine.client.Call("Runtime.evaluate", {{"expression", "0"}}, session, kPreparedDeadlineMs);
}

// A page target of a view's own and its session: Chromium's popup on
// offer, or a fresh blank page; false when Chromium gives neither. A view
// made for a popup does not load the popup's address again.
bool MakeViewPage(Engine& engine, View& view)
{
    OfferedPopup popup;
    while (TakeOfferedPopup(popup)) {
        json attached = engine.client.Call("Target.attachToTarget", {{"targetId", popup.target}, {"flatten", true}},
                                           std::string(), kCommandDeadlineMs);
        if (attached.is_object() && attached["sessionId"].is_string()) {
            view.target = popup.target;
            view.session = attached["sessionId"].get<std::string>();
            view.adoptedAddress = popup.address;
            view.awaitingAddress = true;
            TakeOpenersInput(view, popup);
            return true;
        }
        // Gone already (a popup that turned into a download closes itself):
        // the view stays blank rather than fetch its address again.
        engine.client.Post("Target.closeTarget", {{"targetId", popup.target}}, std::string());
        view.adoptedAddress = popup.address;
        break;
    }
    json created = engine.client.Call("Target.createTarget", {{"url", "about:blank"}}, std::string(),
                                      kCommandDeadlineMs);
    if (!created.is_object() || !created["targetId"].is_string())
        return false;
    view.target = created["targetId"].get<std::string>();
    json attached = engine.client.Call("Target.attachToTarget", {{"targetId", view.target}, {"flatten", true}},
                                       std::string(), kCommandDeadlineMs);
    if (!attached.is_object() || !attached["sessionId"].is_string()) {
        engine.client.Post("Target.closeTarget", {{"targetId", view.target}}, std::string());
        return false;
    }
    view.session = attached["sessionId"].get<std::string>();
    return true;
}

}  // namespace

extern "C" {

void __cdecl wkeInit()
{
    Engine& engine = TheEngine();
    if (engine.started)
        return;
    engine.started = true;
    RegisterViewClass(engine.module);
    engine.usable = StartChromium(engine);
    if (!engine.usable) {
        engine.client.Stop();
        if (engine.chromium)
            engine.chromium->Stop();
        return;
    }
    CloseStartPage(engine);
    PrepareDownloads(engine);
}

// No view while Chromium is missing or gone: the browser then opens no tab.
// A view made while a page's popup is on offer shows that popup.
WebView __cdecl wkeCreateWebWindow(std::int32_t, HWND parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height)
{
    Engine& engine = TheEngine();
    if (!engine.usable || !engine.client.Connected())
        return 0;
    auto* view = new View;
    if (!MakeViewPage(engine, *view)) {
        delete view;
        return 0;
    }
    view->window = CreateViewWindow(parent, x, y, width, height, engine.module);
    if (view->window == nullptr) {
        engine.client.Post("Target.closeTarget", {{"targetId", view->target}}, std::string());
        delete view;
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        view->handle = ++engine.lastView;
        engine.views[view->handle] = view;
    }
    SetWindowLongPtrW(view->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));

    PreparePage(engine, *view, width, height);
    if (!view->adoptedAddress.empty())
        PrepareAdoptedDocument(*view);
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
        engine.views.erase(found);
    }
    CloseOffersOf(handle);
    EndPageDialog(*view);
    CancelDownloadsOf(handle);
    engine.client.Post("Target.closeTarget", {{"targetId", view->target}}, std::string());
    if (IsWindow(view->window)) {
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
    // The popup this view shows is loading the address already.
    if (IsAdoptedPopupLoad(*view, url))
        return;
    NoteUserAddress(*view, NavigableAddress(url));
    UserNavigates(*view);
    view->loading = true;
    TheEngine().client.Post("Page.navigate", {{"url", NavigableAddress(url)}}, view->session);
}

void __cdecl wkeShowWindow(WebView handle, std::int32_t show)
{
    View* view = FindView(handle);
    if (view == nullptr)
        return;
    ShowWindow(view->window, show ? SW_SHOW : SW_HIDE);
    // A window made visible by its style alone hears no WM_SHOWWINDOW.
    if (show)
        BecameVisible(*view);
}

const char* __cdecl wkeGetString(EngineString text)
{
    const char* pointer = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(text));
    return pointer ? pointer : kEmpty;
}

const char* __cdecl wkeGetURL(WebView handle)
{
    View* view = FindView(handle);
    return view ? view->address.c_str() : kEmpty;
}

WkeBool __cdecl wkeIsLoadComplete(WebView handle)
{
    View* view = FindView(handle);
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
        view->loading = false;
    }
}

void __cdecl wkeReload(WebView handle)
{
    if (View* view = FindView(handle)) {
        view->loading = true;
        UserNavigates(*view);
        TheEngine().client.Post("Page.reload", json::object(), view->session);
    }
}

void __cdecl wkeGoBack(WebView handle)
{
    if (View* view = FindView(handle)) {
        UserNavigates(*view);
        GoToHistoryEntry(*view, -1);
    }
}

void __cdecl wkeGoForward(WebView handle)
{
    if (View* view = FindView(handle)) {
        UserNavigates(*view);
        GoToHistoryEntry(*view, +1);
    }
}

void __cdecl wkeOnTitleChanged(WebView handle, WkeTitleChangedHandler handler, std::uint32_t param)
{
    if (View* view = FindView(handle)) {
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
        engine.usable = false;
        if (reserved == nullptr) {
            engine.client.Stop();
            UnregisterViewClass(instance);
        }
        if (engine.chromium)
            engine.chromium->Stop();
    }
    return TRUE;
}
