// Measures the DevTools engine: frames painted a second for an animated
// page at 1200 × 700, and the time from a click to the first paint that
// shows its effect. Not a test; run it by hand under the Wine bench:
//   build/wine-run.sh build/bin/devtools/devtools_bench.exe [size=WxH] [fps_rounds=N] [clicks=N]
//
// The view is a window of size (1200x700 unless told). Besides its lines
// for a reader it prints "result fps-<W>x<H> ..." and "result
// click-to-paint ..." and "result new-view-painted ..." lines (see
// figures.h): frames painted a second over windows of two seconds, each
// click's time to its paint, and a new view's time from its creation,
// its address loaded at once, to its page painted.
#include "engine/wke_api.h"
#include "bench/devtools/figures.h"
#include "engines/devtools/engine_state.h"

#include "bench/bench_process.h"

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kCountMs = 2000;

// Every animation frame a new colour, so every frame Chromium sends differs.
const char kAnimatedPage[] =
    "data:text/html,<title>anim</title><style>html,body{margin:0;height:100%}</style><script>"
    "function f(t){document.body.style.background='hsl('+(t/4%25360)+',80%25,50%25)';requestAnimationFrame(f)}"
    "requestAnimationFrame(f)</script>";
// Each press turns the page from black to white or back.
const char kBlackPage[] =
    "data:text/html,<title>black</title><style>html,body{margin:0;height:100%;background:black}</style>";
const char kClickPage[] =
    "data:text/html,<title>click</title><style>html,body{margin:0;height:100%;background:black}</style>"
    "<script>onmousedown=function(){var s=document.body.style;s.background=s.background=='white'?'black':'white'}"
    "</script>";

WNDPROC engineProc = nullptr;
LONG paints = 0;

// The engine paints each new frame as its window takes it, told so by
// kFrameWaiting; a WM_PAINT only paints again the one it has.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == devtools::kFrameWaiting)
        ++paints;
    return CallWindowProcW(engineProc, window, message, wParam, lParam);
}

void Pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

int Brightness(HWND window)
{
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    COLORREF pixel = GetPixel(memory, 2, 2);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return GetRValue(pixel);
}

template <typename Function>
Function Bind(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv)
{
    int width = 1200, height = 700;
    std::sscanf(Argument(argc, argv, "size", "1200x700").c_str(), "%dx%d", &width, &height);
    const int fpsRounds = NumberArgument(argc, argv, "fps_rounds", 3);
    const int clickCount = NumberArgument(argc, argv, "clicks", 10);
    const int newViewRounds = NumberArgument(argc, argv, "new_views", 5);
    HMODULE engine = LoadLibraryA("node.dll");
    if (engine == nullptr) {
        std::printf("node.dll not found beside the bench\n");
        return 1;
    }
    Bind<WkeInitFn>(engine, "wkeInit")();
    WebView view = Bind<WkeCreateWebWindowFn>(engine, "wkeCreateWebWindow")(0, nullptr, 0, 0, width, height);
    if (view == 0) {
        std::printf("no view\n");
        return 1;
    }
    auto loadURL = Bind<WkeLoadURLFn>(engine, "wkeLoadURL");
    HWND window = Bind<WkeGetWindowHandleFn>(engine, "wkeGetWindowHandle")(view);
    Bind<WkeShowWindowFn>(engine, "wkeShowWindow")(view, 1);
    engineProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));

    // Chromium starts beside the caller: the first page loads once it is there.
    auto isLoadComplete = Bind<WkeViewQueryFn>(engine, "wkeIsLoadComplete");
    loadURL(view, kAnimatedPage);
    for (DWORD start = GetTickCount(); !isLoadComplete(view) && GetTickCount() - start < 30000;)
        Pump(50);
    Pump(1500);
    Figures fps;
    for (int round = 0; round < fpsRounds; ++round) {
        paints = 0;
        const DWORD start = GetTickCount();
        Pump(kCountMs);
        fps.Add(paints / ((GetTickCount() - start) / 1000.0));
    }
    std::printf("animated page %dx%d: %.1f frames painted a second\n", width, height, fps.Median());

    loadURL(view, kClickPage);
    Pump(1500);
    double total = 0, worst = 0;
    int measured = 0;
    Figures clicks;
    for (int click = 0; click < clickCount; ++click) {
        const int before = Brightness(window);
        LARGE_INTEGER frequency, pressed, shown;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&pressed);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(width / 2, height / 2));
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(width / 2, height / 2));
        const DWORD deadline = GetTickCount() + 3000;
        bool changed = false;
        while (GetTickCount() < deadline && !changed) {
            Pump(1);
            changed = (Brightness(window) > 128) != (before > 128);
        }
        QueryPerformanceCounter(&shown);
        if (changed) {
            double ms = 1000.0 * (shown.QuadPart - pressed.QuadPart) / frequency.QuadPart;
            total += ms;
            clicks.Add(ms);
            worst = ms > worst ? ms : worst;
            ++measured;
        }
        Pump(200);
    }
    if (measured > 0)
        std::printf("click to paint: %.1f ms on average, %.1f ms at worst (%d of %d clicks)\n", total / measured,
                    worst, measured, clickCount);
    else
        std::printf("click to paint: no click showed within 3 s\n");
    PrintResult("fps-" + std::to_string(width) + "x" + std::to_string(height), fps);
    PrintResult("click-to-paint", clicks);

    // A new view, its address loaded at once: the time to its page
    // painted (black, where an empty view is white).
    auto createView = Bind<WkeCreateWebWindowFn>(engine, "wkeCreateWebWindow");
    auto destroyView = Bind<WkeDestroyWebWindowFn>(engine, "wkeDestroyWebWindow");
    Figures newViews;
    for (int round = 0; round < newViewRounds; ++round) {
        const double start = NowMs();
        WebView added = createView(0, nullptr, 0, 0, width, height);
        if (added == 0)
            break;
        HWND addedWindow = Bind<WkeGetWindowHandleFn>(engine, "wkeGetWindowHandle")(added);
        Bind<WkeShowWindowFn>(engine, "wkeShowWindow")(added, 1);
        loadURL(added, kBlackPage);
        bool painted = false;
        while (NowMs() - start < 10000 && !(painted = Brightness(addedWindow) < 64))
            Pump(1);
        if (painted)
            newViews.Add(NowMs() - start);
        destroyView(added);
        Pump(300);
    }
    PrintResult("new-view-painted", newViews);
    Bind<WkeDestroyWebWindowFn>(engine, "wkeDestroyWebWindow")(view);
    FreeLibrary(engine);
    return 0;
}
