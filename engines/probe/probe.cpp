// The probe engine. It answers every entry point of the engine interface
// with plain, predictable behaviour and appends one line per call to
// "probe.log" beside the library itself, so a test can read back what the
// browser asked, in order. A view is a hidden top-level window until the
// browser shows it; its number counts up from 1.
#include "engine/wke_api.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

HMODULE probeModule = nullptr;
HANDLE logFile = INVALID_HANDLE_VALUE;

struct ProbeView {
    HWND window = nullptr;
    std::string url;
    WkeTitleChangedHandler onTitle = nullptr;
    WkeURLChangedHandler onURL = nullptr;
    WkeCreateViewHandler onCreateView = nullptr;
};

std::map<WebView, ProbeView> views;
WebView lastView = 0;
const char kViewClass[] = "PelitravionProbeView";
const char kEmpty[] = "";

std::string FolderOf(HMODULE module)
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    std::string folder(path, length);
    std::size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

void OpenLog()
{
    std::string path = FolderOf(probeModule) + "probe.log";
    logFile = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Written straight to the file, so the log survives however the process
// ends.
void Log(const std::string& line)
{
    if (logFile == INVALID_HANDLE_VALUE)
        return;
    std::string bytes = line + "\r\n";
    DWORD written = 0;
    WriteFile(logFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string Number(std::uint32_t value) { return std::to_string(value); }
std::string SignedNumber(std::int32_t value) { return std::to_string(value); }
std::string Pointer(const void* value) { return Number(reinterpret_cast<std::uintptr_t>(value)); }

ProbeView* FindView(WebView view)
{
    auto found = views.find(view);
    return found == views.end() ? nullptr : &found->second;
}

void RegisterViewClass()
{
    WNDCLASSA viewClass = {};
    viewClass.lpfnWndProc = DefWindowProcA;
    viewClass.hInstance = probeModule;
    viewClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    viewClass.lpszClassName = kViewClass;
    RegisterClassA(&viewClass);
}

}  // namespace

extern "C" {

void __cdecl wkeInit()
{
    Log("wkeInit");
    RegisterViewClass();
}

WebView __cdecl wkeCreateWebWindow(std::int32_t kind, HWND parent, std::int32_t x, std::int32_t y,
                                   std::int32_t width, std::int32_t height)
{
    Log("wkeCreateWebWindow " + SignedNumber(kind) + " " + Pointer(parent) + " " + SignedNumber(x) + " " +
        SignedNumber(y) + " " + SignedNumber(width) + " " + SignedNumber(height));
    WebView view = ++lastView;
    ProbeView& created = views[view];
    created.window = CreateWindowExA(0, kViewClass, "", WS_POPUP, x, y, width, height, parent, nullptr,
                                     probeModule, nullptr);
    return view;
}

void __cdecl wkeDestroyWebWindow(WebView view)
{
    Log("wkeDestroyWebWindow " + Number(view));
    if (ProbeView* found = FindView(view)) {
        if (IsWindow(found->window))
            DestroyWindow(found->window);
        views.erase(view);
    }
}

HWND __cdecl wkeGetWindowHandle(WebView view)
{
    Log("wkeGetWindowHandle " + Number(view));
    ProbeView* found = FindView(view);
    return found ? found->window : nullptr;
}

void __cdecl wkeLoadURL(WebView view, const char* url)
{
    Log("wkeLoadURL " + Number(view) + " " + (url ? url : "(null)"));
    if (ProbeView* found = FindView(view))
        found->url = url ? url : "";
}

void __cdecl wkeShowWindow(WebView view, std::int32_t show)
{
    Log("wkeShowWindow " + Number(view) + " " + SignedNumber(show));
    if (ProbeView* found = FindView(view))
        ShowWindow(found->window, show ? SW_SHOW : SW_HIDE);
}

const char* __cdecl wkeGetString(EngineString text)
{
    Log("wkeGetString " + Number(text));
    return text ? reinterpret_cast<const char*>(text) : kEmpty;
}

const char* __cdecl wkeGetURL(WebView view)
{
    Log("wkeGetURL " + Number(view));
    ProbeView* found = FindView(view);
    return found ? found->url.c_str() : kEmpty;
}

WkeBool __cdecl wkeIsLoadComplete(WebView view)
{
    Log("wkeIsLoadComplete " + Number(view));
    return 1;
}

WkeBool __cdecl wkeCanGoBack(WebView view)
{
    Log("wkeCanGoBack " + Number(view));
    return 0;
}

WkeBool __cdecl wkeCanGoForward(WebView view)
{
    Log("wkeCanGoForward " + Number(view));
    return 0;
}

void __cdecl wkeStopLoading(WebView view) { Log("wkeStopLoading " + Number(view)); }
void __cdecl wkeReload(WebView view) { Log("wkeReload " + Number(view)); }
void __cdecl wkeGoBack(WebView view) { Log("wkeGoBack " + Number(view)); }
void __cdecl wkeGoForward(WebView view) { Log("wkeGoForward " + Number(view)); }

void __cdecl wkeOnTitleChanged(WebView view, WkeTitleChangedHandler handler, std::uint32_t param)
{
    Log("wkeOnTitleChanged " + Number(view) + " " + Number(param));
    if (ProbeView* found = FindView(view))
        found->onTitle = handler;
}

void __cdecl wkeOnCreateView(WebView view, WkeCreateViewHandler handler, std::uint32_t param)
{
    Log("wkeOnCreateView " + Number(view) + " " + Number(param));
    if (ProbeView* found = FindView(view))
        found->onCreateView = handler;
}

void __cdecl wkeOnURLChanged2(WebView view, WkeURLChangedHandler handler, std::uint32_t param)
{
    Log("wkeOnURLChanged2 " + Number(view) + " " + Number(param));
    if (ProbeView* found = FindView(view))
        found->onURL = handler;
}

}  // extern "C"

// "detach free" when the browser releases the library, "detach exit" when
// the process ends with the library still loaded.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        probeModule = instance;
        OpenLog();
        Log("attach");
    } else if (reason == DLL_PROCESS_DETACH) {
        Log(reserved == nullptr ? "detach free" : "detach exit");
        if (logFile != INVALID_HANDLE_VALUE)
            CloseHandle(logFile);
    }
    return TRUE;
}
