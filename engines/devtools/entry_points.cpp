// The engine library's entry points, as the browser calls them on its
// thread, and its DllMain.
#include "engines/devtools/address_text.h"
#include "engines/devtools/clipboard_text.h"
#include "engines/devtools/downloads.h"
#include "engines/devtools/engine_start.h"
#include "engines/devtools/engine_state.h"
#include "engines/devtools/file_chooser.h"
#include "engines/devtools/frame_decoder.h"
#include "engines/devtools/history.h"
#include "engines/devtools/page_dialogs.h"
#include "engines/devtools/page_input.h"
#include "engines/devtools/page_recovery.h"
#include "engines/devtools/page_target.h"
#include "engines/devtools/popups.h"
#include "engines/devtools/view_window.h"

using nlohmann::json;
using namespace devtools;

namespace {

const char kEmpty[] = "";

std::wstring Utf16ToWide(const std::u16string& text)
{
    return std::wstring(text.begin(), text.end());
}

// What the browser's address box holds, as Chromium is to load it: a
// Windows path opens that file, as Wine maps it.
std::string AddressToLoad(const std::string& typed)
{
    if (IsDrivePath(typed)) {
        std::string path = typed.substr(typed.find_first_not_of(" \t"));
        path.erase(path.find_last_not_of(" \t") + 1);
        const std::string unixPath = UnixPathOf(Utf16ToWide(Utf16FromUtf8(path)));
        if (!unixPath.empty())
            return FileAddressOfUnixPath(unixPath);
    }
    return NavigableAddress(typed);
}

}  // namespace

extern "C" {

// Chromium starts beside the browser: nothing here waits for it.
void __cdecl wkeInit()
{
    Engine& engine = TheEngine();
    if (engine.started)
        return;
    engine.started = true;
    RegisterViewClass(engine.module);
    StartFrameDecoder();
    StartChromium();
}

// The view and its window are made at once; its page follows when Chromium
// answers, and until then the view shows an empty page. A view made while a
// page's popup is on offer shows that popup.
WebView __cdecl wkeCreateWebWindow(std::int32_t, HWND parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height)
{
    Engine& engine = TheEngine();
    // With no Chromium to start, nothing would ever show: the browser then
    // opens no tab.
    if (!engine.started || engine.noBrowser)
        return 0;
    auto* view = new View;
    view->window = CreateViewWindow(parent, x, y, width, height, engine.module);
    if (view->window == nullptr) {
        delete view;
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        view->handle = ++engine.lastView;
        engine.views[view->handle] = view;
    }
    SetWindowLongPtrW(view->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    RequestPage(*view, true);
    return view->handle;
}

// The page closes in Chromium at once, whatever it is doing.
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
    ClosePage(*view);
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
    const std::string typed(url);
    UserAction action;
    action.kind = UserAction::kNavigate;
    action.address = AddressToLoad(typed);
    NoteUserAddress(*view, action.address);
    UserNavigates(*view);
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        view->typedAddress = typed;
    }
    StartUserAction(*view, action);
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
        UserAction action;
        action.kind = UserAction::kStop;
        StartUserAction(*view, action);
    }
}

void __cdecl wkeReload(WebView handle)
{
    if (View* view = FindView(handle)) {
        UserAction action;
        action.kind = UserAction::kReload;
        UserNavigates(*view);
        StartUserAction(*view, action);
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

// Chromium ends with the library: on FreeLibrary a start under way is given
// up, the reader and writer are stopped and the pipes closed first, then the
// frame decoder, which no frame reaches any more; at process exit every
// other thread is gone already and only the stop command is left to run
// (the pipes close with the process, which would end Chromium by itself a
// moment later).
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    Engine& engine = TheEngine();
    if (reason == DLL_PROCESS_ATTACH) {
        engine.module = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        EndChromium(reserved != nullptr);
        if (reserved == nullptr) {
            EndFrameDecoder();
            UnregisterViewClass(instance);
        }
    }
    return TRUE;
}
