// Measures the DevTools engine: frames painted a second for an animated
// page at 1200 × 700, and the time from a click to the first paint that
// shows its effect. Not a test; run it by hand under the Wine bench:
//   build/wine-run.sh build/bin/devtools/devtools_bench.exe
#include "engine/wke_api.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 700;
constexpr DWORD kCountMs = 5000;
constexpr int kClicks = 10;

// Every animation frame a new colour, so every frame Chromium sends differs.
const char kAnimatedPage[] =
    "data:text/html,<title>anim</title><style>html,body{margin:0;height:100%}</style><script>"
    "function f(t){document.body.style.background='hsl('+(t/4%25360)+',80%25,50%25)';requestAnimationFrame(f)}"
    "requestAnimationFrame(f)</script>";
// Each press turns the page from black to white or back.
const char kClickPage[] =
    "data:text/html,<title>click</title><style>html,body{margin:0;height:100%;background:black}</style>"
    "<script>onmousedown=function(){var s=document.body.style;s.background=s.background=='white'?'black':'white'}"
    "</script>";

WNDPROC engineProc = nullptr;
LONG paints = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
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

int main()
{
    HMODULE engine = LoadLibraryA("node.dll");
    if (engine == nullptr) {
        std::printf("node.dll not found beside the bench\n");
        return 1;
    }
    Bind<WkeInitFn>(engine, "wkeInit")();
    WebView view = Bind<WkeCreateWebWindowFn>(engine, "wkeCreateWebWindow")(0, nullptr, 0, 0, kWidth, kHeight);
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
    paints = 0;
    const DWORD start = GetTickCount();
    Pump(kCountMs);
    const double seconds = (GetTickCount() - start) / 1000.0;
    std::printf("animated page %dx%d: %.1f frames painted a second\n", kWidth, kHeight, paints / seconds);

    loadURL(view, kClickPage);
    Pump(1500);
    double total = 0, worst = 0;
    int measured = 0;
    for (int click = 0; click < kClicks; ++click) {
        const int before = Brightness(window);
        LARGE_INTEGER frequency, pressed, shown;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&pressed);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 350));
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(600, 350));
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
            worst = ms > worst ? ms : worst;
            ++measured;
        }
        Pump(200);
    }
    if (measured > 0)
        std::printf("click to paint: %.1f ms on average, %.1f ms at worst (%d of %d clicks)\n", total / measured,
                    worst, measured, kClicks);
    else
        std::printf("click to paint: no click showed within 3 s\n");
    Bind<WkeDestroyWebWindowFn>(engine, "wkeDestroyWebWindow")(view);
    FreeLibrary(engine);
    return 0;
}
