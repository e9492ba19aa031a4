/*
 * Loads the engine from node.dll, fills a table of function pointers by exported name and records
 * what the engine reports. Load must succeed before ListenTo, which sets the global HeardFrom and
 * registers handlers that add to the global Heard. The pointers may not be called after Release.
 */
#include "tests/engine/support/engine_library.h"

Notifications Heard;
EngineLibrary* HeardFrom = nullptr;

namespace {

template <typename Function>
bool Bind(HMODULE module, const char* name, Function& slot)
{
    // A name the library does not export leaves the slot null and gives false.
    slot = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return slot != nullptr;
}

void __cdecl RecordTitle(WebView view, std::uint32_t, EngineString title)
{
    // The title and its view are pushed together, so equal indexes in both lists belong to one
    // notification.
    Heard.titles.push_back(HeardFrom->getString(title));
    Heard.titleViews.push_back(view);
}

void __cdecl RecordAddress(WebView view, std::uint32_t)
{
    // The handler is given no address, so it asks the engine for the view's.
    Heard.addresses.push_back(HeardFrom->getURL(view));
    Heard.addressViews.push_back(view);
}

WebView __cdecl RecordNewWindow(WebView, std::uint32_t, std::uint32_t, EngineString url)
{
    Heard.newWindows.push_back(HeardFrom->getString(url));
    return 0;
}

}  // namespace

bool EngineLibrary::Load()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.resize(folder.find_last_of("\\/") + 1);
    module = LoadLibraryA((folder + "node.dll").c_str());
    if (module == nullptr)
        return false;
    // Binding stops at the first missing name; later slots stay null and the library stays loaded
    // until Release.
    return Bind(module, "wkeInit", init) && Bind(module, "wkeCreateWebWindow", createWebWindow) &&
           Bind(module, "wkeDestroyWebWindow", destroyWebWindow) &&
           Bind(module, "wkeGetWindowHandle", getWindowHandle) && Bind(module, "wkeLoadURL", loadURL) &&
           Bind(module, "wkeShowWindow", showWindow) && Bind(module, "wkeGetString", getString) &&
           Bind(module, "wkeGetURL", getURL) && Bind(module, "wkeIsLoadComplete", isLoadComplete) &&
           Bind(module, "wkeCanGoBack", canGoBack) && Bind(module, "wkeCanGoForward", canGoForward) &&
           Bind(module, "wkeStopLoading", stopLoading) && Bind(module, "wkeReload", reload) &&
           Bind(module, "wkeGoBack", goBack) && Bind(module, "wkeGoForward", goForward) &&
           Bind(module, "wkeOnTitleChanged", onTitleChanged) && Bind(module, "wkeOnCreateView", onCreateView) &&
           Bind(module, "wkeOnURLChanged2", onURLChanged2);
}

void EngineLibrary::Release()
{
    if (module != nullptr)
        FreeLibrary(module);
    module = nullptr;
}

void ListenTo(EngineLibrary& engine, WebView view)
{
    // Set before the handlers are registered, since they read through it. A later call with
    // another engine redirects the earlier handlers too.
    HeardFrom = &engine;
    engine.onCreateView(view, RecordNewWindow, 0);
    engine.onTitleChanged(view, RecordTitle, 0);
    engine.onURLChanged2(view, RecordAddress, 0);
}
