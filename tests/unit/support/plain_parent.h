// A plain top-level window standing in for the main window in tests that put
// controls into a form. It carries a control record of its own (focus
// memory writes into the form's record), answers WM_CTLCOLOR* through
// ApplyControlColours the way a form does, and keeps every WM_COMMAND and
// WM_NOTIFY it receives.
#pragma once

#include "ui/support/control_data.h"
#include "ui/support/layout.h"

#include <windows.h>

#include <vector>

struct FormNotice {
    UINT message;      // WM_COMMAND or WM_NOTIFY
    WPARAM wParam;
    HWND from;         // lParam of WM_COMMAND, hwndFrom of WM_NOTIFY
    UINT_PTR idFrom;   // WM_NOTIFY only
    UINT code;         // HIWORD(wParam) of WM_COMMAND, code of WM_NOTIFY
};

class PlainParent {
public:
    // Created hidden, with a client area of the given size, in the test
    // program's own module so its resources are found.
    explicit PlainParent(int clientWidth = 800, int clientHeight = 600);
    ~PlainParent();
    PlainParent(const PlainParent&) = delete;
    PlainParent& operator=(const PlainParent&) = delete;

    HWND window() const { return window_; }
    ControlData* record() const { return GetControlData(window_); }
    const std::vector<FormNotice>& notices() const;

    // Shows the window (which activates it) and handles what is pending.
    void Show();

    HWND AddChild(const char* className, int id, DWORD style = WS_CHILD | WS_VISIBLE, const char* text = "",
                  HWND parent = nullptr);
    // A control's window rectangle in this form's client pixels.
    Placement PlaceOf(HWND child) const;

private:
    HWND window_;
};

// Dispatches every message already queued for this thread.
void PumpMessages();
