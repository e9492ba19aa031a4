#include "ui/main_window.h"

#include "app/main_loop.h"
#include "app/trace.h"
#include "engine/wke_binding.h"
#include "tabs/tab_set.h"
#include "ui/controls.h"
#include "ui/support/scaling.h"

#include <cstdlib>

namespace {

const char kMainWindowClass[] = "FORM_PELITRAVION_FRMBROWSER_CLASS";
constexpr float kDesignWidth = 776.0f;
constexpr float kDesignHeight = 516.0f;
constexpr DWORD kMainWindowExStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;
constexpr DWORD kMainWindowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;

void RegisterMainWindowClass()
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExA(ModuleHandle, kMainWindowClass, &windowClass))
        return;
    windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = FRMBROWSER_WNDPROC;
    windowClass.hInstance = ModuleHandle;
    windowClass.hIcon = static_cast<HICON>(
        LoadImageA(ModuleHandle, "IMAGE_FORM_WEB_128", IMAGE_ICON, 32, 32, LR_SHARED));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kMainWindowClass;
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageA(ModuleHandle, "IMAGE_FORM_WEB_128", IMAGE_ICON, 16, 16, LR_SHARED));
    RegisterClassExA(&windowClass);
}

}  // namespace

HWND CreateMainWindow()
{
    RegisterMainWindowClass();
    int width = RoundHalfEven(DesignToPixelsX(kDesignWidth));
    int height = RoundHalfEven(DesignToPixelsY(kDesignHeight));
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND window = CreateWindowExA(kMainWindowExStyle, kMainWindowClass, DefaultCaption.c_str(),
                                  kMainWindowStyle, x, y, width, height, nullptr, nullptr,
                                  ModuleHandle, nullptr);
    if (!IsWindow(window)) {
        Trace({"CreateMainWindow-->the main window could not be created"});
        UnloadWKE();
        std::exit(0);
    }
    ShowWindow(window, SW_SHOWMAXIMIZED);
    return window;
}

std::int32_t FRMBROWSER_WM_DESTROY(HWND window)
{
    if (window != nullptr)
        ShowWindow(window, SW_HIDE);
    clsWKE.Dispose();
    UnloadWKE();
    std::exit(0);
}

LRESULT CALLBACK FRMBROWSER_WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        MainWindowHandle = window;
        break;
    case WM_DESTROY:
        FRMBROWSER_WM_DESTROY(MainWindowHandle);
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
