// Per-window records under the window property "FLY_PTR": the procedure a
// control had before it was subclassed, its font, its colours and, in a
// form's record, the control that had the focus last.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct ControlData {
    WNDPROC OldWndProc;
    HWND WindowHandle;
    HFONT FontHandle;
    HWND FocusControl;
    std::int32_t SelectAllOnFocus;
    std::int32_t HasColours;
    HBRUSH BackBrush;
    std::int32_t TextColour;   // system colour indices, looked up on every request
    std::int32_t BackColour;
};

// System colour indices of a control's text and background.
struct ControlColours {
    std::int32_t text;
    std::int32_t back;
};

extern const char kControlDataProperty[];   // "FLY_PTR"

ControlData* GetControlData(HWND window);

// The subclass procedure CreateControlData gives every control; the main
// window's controls hand theirs over once, before the first is made.
void UseControlProcedure(WNDPROC procedure);

// A zero-filled record from the process heap, attached to window; 0, with
// the error code set, when no memory was left or the window took no
// property.
ControlData* AttachNewControlData(HWND window);
void FreeControlData(ControlData* record);
// Takes a window's record off it and frees it; nothing without one.
void DetachControlData(HWND window);
// Makes procedure the window's procedure and answers the one it replaces;
// unicode: the window is then a Unicode window, its messages in UTF-16.
WNDPROC ReplaceWindowProcedure(HWND window, WNDPROC procedure, bool unicode);

// Attaches a record to a control just created, subclasses it, gives it a
// font of its own and, when given, its colours.
ControlData* CreateControlData(HWND control, const std::string& fontSpec, const ControlColours* colours);

// The answer to WM_CTLCOLOR* messages sent to form about control.
LRESULT ApplyControlColours(HWND form, UINT message, HDC dc, HWND control);

// Renews the background brush after a system colour or theme change; an
// EnumChildWindows callback that always goes on.
BOOL CALLBACK RefreshControlColours(HWND window, LPARAM unused);
