// Creates and destroys one window, so that Wine's desktop process is
// started once, before any test, instead of by many tests racing at once.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    HWND window = CreateWindowExA(0, "STATIC", "warm-up", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr)
        return 1;
    DestroyWindow(window);
    return 0;
}
