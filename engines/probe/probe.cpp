// The probe engine. It answers every entry point of the engine interface
// with plain, predictable behaviour and appends one line per call to
// "probe.log" beside the library itself, so a test can read back what the
// browser asked, in order. A view is a hidden top-level window until the
// browser shows it; its number counts up from 1.
//
// probe.log, one line per event, CR LF after each:
//   attach                          the library was loaded
//   <entry point> <arguments>       each call, arguments in decimal, in the
//                                   order of the call (wkeLoadURL: the view,
//                                   then the address's bytes as they came)
//   fire title|url|newwindow <view> <text>
//                                   a notification a test asked for, just
//                                   before the browser's handler is called
//   answer <name> <0|1>             a truth value a test set
//   detach free                     the browser released the library
//   detach exit                     the process ended with it still loaded
//
// A test drives the probe through its control window (probe_protocol.h).
// Commands, UTF-8 text, words separated by one space; <text> is the rest
// of the command and may be empty or hold spaces:
//   title <view> <text>             calls the view's title handler with
//                                   <text> as the title's EngineString
//   url <view> <text>               makes <text> the view's address (what
//                                   wkeGetURL answers) and calls its address
//                                   handler
//   newwindow <view> <text>         calls the view's new-window handler with
//                                   <text> as the address; the reply names
//                                   the view the browser answered
//   arm <view> <entry point> <text>  fires newwindow <view> <text> from
//                                   inside the next call of that entry
//                                   point, once
//   answer loadcomplete|cangoback|cangoforward <0|1>
//   barrier                         the last barrier number reached
//   snapshot                        the window tree, described below
// Every reply starts with "ok" or "error".
//
// The snapshot, one line per thing, "\n" after each, each line a kind and
// then key=value fields. Texts are bytes as the windows hold them (GBK)
// with every byte below 0x21, from 0x7F on, and "\" written as \xHH, so no
// field holds a space. Rectangles are left,top,right,bottom; "screen" is in
// screen coordinates and "centre" its middle point.
//   main hwnd= visible= zoomed= window= normal= client=width,height
//                                   the main window; normal is the restored
//                                   rectangle; or "main none"
//   caption text=                   the main window's caption
//   focus id= class=                the window with the focus (or
//                                   "focus none")
//   child id= class= visible= rect= screen= centre= text=
//                                   each child of the main window, rect in
//                                   its client coordinates
//   toolbutton index= id= rect= screen= centre=
//                                   each toolbar button (separators have id 0)
//   closebox screen= centre=        the caption's close box, found by hit
//                                   testing, clipped to the screen
//   tabs count= selected=           the tab control's items (selected -1:
//                                   none), or "tabs none"
//   tab index= rect= screen= centre= text=
//                                   each item, rect in the tab control's
//                                   client coordinates
//   closebutton hwnd= visible= rect= screen= centre= text=
//                                   each Button child of the tab control,
//                                   rect in the tab control's client
//                                   coordinates
//   view number= hwnd= visible= parent=tabcontrol|none|other rect= url=
//                                   each live view, rect in its parent's
//                                   client coordinates
#include "engines/probe/probe_internal.h"

#include <cstdio>

HMODULE probeModule = nullptr;
std::map<WebView, ProbeView> probeViews;
ProbeAnswers probeAnswers;

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;
WebView lastView = 0;
const char kViewClass[] = "PelitravionProbeView";
const char kEmpty[] = "";

void OpenLog()
{
    std::string path = FolderOf(probeModule) + "probe.log";
    logFile = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string Number(std::uint32_t value) { return std::to_string(value); }
std::string SignedNumber(std::int32_t value) { return std::to_string(value); }
std::string Pointer(const void* value) { return Number(reinterpret_cast<std::uintptr_t>(value)); }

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

std::string FolderOf(HMODULE module)
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    std::string folder(path, length);
    std::size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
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

ProbeView* FindView(WebView view)
{
    auto found = probeViews.find(view);
    return found == probeViews.end() ? nullptr : &found->second;
}

extern "C" {

void __cdecl wkeInit()
{
    Log("wkeInit");
    RegisterViewClass();
    CreateControlWindow();
}

WebView __cdecl wkeCreateWebWindow(std::int32_t kind, HWND parent, std::int32_t x, std::int32_t y,
                                   std::int32_t width, std::int32_t height)
{
    Log("wkeCreateWebWindow " + SignedNumber(kind) + " " + Pointer(parent) + " " + SignedNumber(x) + " " +
        SignedNumber(y) + " " + SignedNumber(width) + " " + SignedNumber(height));
    WebView view = ++lastView;
    ProbeView& created = probeViews[view];
    created.window = CreateWindowExA(0, kViewClass, "", WS_POPUP, x, y, width, height, parent, nullptr,
                                     probeModule, nullptr);
    FireArmedRequests("wkeCreateWebWindow");
    return view;
}

void __cdecl wkeDestroyWebWindow(WebView view)
{
    Log("wkeDestroyWebWindow " + Number(view));
    if (ProbeView* found = FindView(view)) {
        if (IsWindow(found->window))
            DestroyWindow(found->window);
        probeViews.erase(view);
    }
}

HWND __cdecl wkeGetWindowHandle(WebView view)
{
    Log("wkeGetWindowHandle " + Number(view));
    FireArmedRequests("wkeGetWindowHandle");
    ProbeView* found = FindView(view);
    return found ? found->window : nullptr;
}

void __cdecl wkeLoadURL(WebView view, const char* url)
{
    Log("wkeLoadURL " + Number(view) + " " + (url ? url : "(null)"));
    if (ProbeView* found = FindView(view))
        found->url = url ? url : "";
    FireArmedRequests("wkeLoadURL");
}

void __cdecl wkeShowWindow(WebView view, std::int32_t show)
{
    Log("wkeShowWindow " + Number(view) + " " + SignedNumber(show));
    if (ProbeView* found = FindView(view))
        ShowWindow(found->window, show ? SW_SHOW : SW_HIDE);
    FireArmedRequests("wkeShowWindow");
}

// An EngineString of the probe is the address of its UTF-8 text.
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
    return probeAnswers.loadComplete;
}

WkeBool __cdecl wkeCanGoBack(WebView view)
{
    Log("wkeCanGoBack " + Number(view));
    return probeAnswers.canGoBack;
}

WkeBool __cdecl wkeCanGoForward(WebView view)
{
    Log("wkeCanGoForward " + Number(view));
    return probeAnswers.canGoForward;
}

void __cdecl wkeStopLoading(WebView view) { Log("wkeStopLoading " + Number(view)); }
void __cdecl wkeReload(WebView view) { Log("wkeReload " + Number(view)); }
void __cdecl wkeGoBack(WebView view) { Log("wkeGoBack " + Number(view)); }
void __cdecl wkeGoForward(WebView view) { Log("wkeGoForward " + Number(view)); }

void __cdecl wkeOnTitleChanged(WebView view, WkeTitleChangedHandler handler, std::uint32_t param)
{
    Log("wkeOnTitleChanged " + Number(view) + " " + Number(param));
    if (ProbeView* found = FindView(view)) {
        found->onTitle = handler;
        found->titleParam = param;
    }
    FireArmedRequests("wkeOnTitleChanged");
}

void __cdecl wkeOnCreateView(WebView view, WkeCreateViewHandler handler, std::uint32_t param)
{
    Log("wkeOnCreateView " + Number(view) + " " + Number(param));
    if (ProbeView* found = FindView(view)) {
        found->onCreateView = handler;
        found->createViewParam = param;
    }
    FireArmedRequests("wkeOnCreateView");
}

void __cdecl wkeOnURLChanged2(WebView view, WkeURLChangedHandler handler, std::uint32_t param)
{
    Log("wkeOnURLChanged2 " + Number(view) + " " + Number(param));
    if (ProbeView* found = FindView(view)) {
        found->onURL = handler;
        found->urlParam = param;
    }
    FireArmedRequests("wkeOnURLChanged2");
}

}  // extern "C"

// "detach free" when the browser releases the library, "detach exit" when
// the process ends with the library still loaded. On a release the control
// window goes first: its procedure lives in this library.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        probeModule = instance;
        OpenLog();
        Log("attach");
    } else if (reason == DLL_PROCESS_DETACH) {
        if (reserved == nullptr)
            DestroyControlWindow();
        Log(reserved == nullptr ? "detach free" : "detach exit");
        if (logFile != INVALID_HANDLE_VALUE)
            CloseHandle(logFile);
    }
    return TRUE;
}
