// Small guards for handles that are taken and given back within one
// function. Where a handle's ownership passes on (a control's font belongs
// to its record), the plain handle is kept instead: the order of release is
// part of the behaviour there.
#pragma once

#include <windows.h>

// A window's device context, the screen's for no window; released when the
// guard goes. get() is 0 when none could be had.
class WindowDC {
public:
    explicit WindowDC(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC()
    {
        if (dc_ != nullptr)
            ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC get() const { return dc_; }
    // A device capability (GetDeviceCaps); 0 without a device context.
    int Caps(int index) const { return dc_ != nullptr ? GetDeviceCaps(dc_, index) : 0; }

private:
    HWND window_;
    HDC dc_;
};

// The display's logical DPI along one axis (LOGPIXELSX or LOGPIXELSY); 0
// when the screen has no device context.
inline int ScreenDpi(int capability)
{
    return WindowDC().Caps(capability);
}

// A kernel handle closed when the guard goes; null and INVALID_HANDLE_VALUE
// are both "none".
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = nullptr) : handle_(handle) {}
    ~ScopedHandle() { Close(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void Close()
    {
        if (valid())
            CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};
