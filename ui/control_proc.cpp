#include "ui/control_proc.h"

#include "ui/control_ids.h"
#include "ui/handlers.h"
#include "ui/support/control_data.h"
#include "ui/tab_paint.h"

#include <commctrl.h>

namespace {

// Releases the record with its brush and font and gives the control its own
// procedure back before that procedure sees the WM_DESTROY.
LRESULT OnControlDestroy(HWND window, ControlData* record, WPARAM wParam, LPARAM lParam)
{
    if (record == nullptr)
        return 0;
    ForgetRowBackdrop(window);
    if (record->BackBrush != nullptr)
        DeleteObject(record->BackBrush);   // harmless for a system colour brush
    if (record->FontHandle != nullptr)
        DeleteObject(record->FontHandle);
    WNDPROC oldProcedure = record->OldWndProc;
    const bool unicode = IsWindowUnicode(window) != FALSE;
    FreeControlData(record);
    RemovePropA(window, kControlDataProperty);
    ReplaceWindowProcedure(window, oldProcedure, unicode);
    if (unicode)
        CallWindowProcW(oldProcedure, window, WM_DESTROY, wParam, lParam);
    else
        CallWindowProcA(oldProcedure, window, WM_DESTROY, wParam, lParam);
    return 0;
}

HWND FormOfControl(HWND control)
{
    HWND parent = GetParent(control);
    if (parent != nullptr && (GetWindowLongA(parent, GWL_STYLE) & WS_CHILD))
        parent = GetParent(parent);
    return parent;
}

// Sets the edit selection before the control's own focus handling runs and
// remembers the control in its form's record.
void OnControlSetFocus(HWND window, const ControlData* record)
{
    if (record == nullptr)
        return;
    if (record->SelectAllOnFocus != 0)
        SendMessageA(window, EM_SETSEL, 0, -1);
    else
        SendMessageA(window, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    if (ControlData* formRecord = GetControlData(FormOfControl(window)))
        formRecord->FocusControl = window;
}

// What the address box and the tab control hand to their handlers; a
// nonzero result would be the message's answer.
std::int32_t OnControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int id = GetDlgCtrlID(window);
    HWND parent = GetParent(window);
    if (id == ID_TABCONTROL1)
        return FRMBROWSER_TABCONTROL1_CUSTOM(parent, window, message, wParam, lParam);
    if (id != ID_ADDRESS)
        return 0;
    switch (message) {
    case WM_KEYUP:     return FRMBROWSER_ADDRESSBOX_WM_KEYUP(parent, window, wParam, lParam);
    case WM_KILLFOCUS: return FRMBROWSER_ADDRESSBOX_WM_KILLFOCUS(parent, window);
    }
    return 0;
}

// The tab control paints through its own painting, and its children's
// backgrounds come from there when they can; what changes its look without
// marking it for painting lets go of what that keeps.
LRESULT PassOnToTabControl(HWND window, const ControlData* record, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (wParam == 0)
            return PaintTabControl(window, record);
        break;
    case WM_PRINTCLIENT:
        if (PrintFromRowBackdrop(window, reinterpret_cast<HDC>(wParam)))
            return 0;
        break;
    case WM_SIZE:
    case WM_SETFONT:
    case WM_SETREDRAW:
    case WM_STYLECHANGED:
    case WM_THEMECHANGED:
        ForgetRowBackdrop(window);
        break;
    }
    return PassOn(window, record, message, wParam, lParam);
}

}  // namespace

// The control's own procedure, in the control's own character set: an edit
// control is subclassed as a Unicode window, so its messages go on in
// UTF-16 and no character is lost on the way.
LRESULT PassOn(HWND window, const ControlData* record, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool unicode = IsWindowUnicode(window) != FALSE;
    if (record == nullptr)
        return unicode ? DefWindowProcW(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
    if (unicode)
        return CallWindowProcW(record->OldWndProc, window, message, wParam, lParam);
    return CallWindowProcA(record->OldWndProc, window, message, wParam, lParam);
}

LRESULT CALLBACK FRMBROWSER_CONTROLPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlData* record = GetControlData(window);
    switch (message) {
    case WM_DESTROY:  return OnControlDestroy(window, record, wParam, lParam);
    case WM_SETFOCUS: OnControlSetFocus(window, record); break;
    }
    if (std::int32_t result = OnControlMessage(window, message, wParam, lParam))
        return result;
    if (record != nullptr && GetDlgCtrlID(window) == ID_TABCONTROL1)
        return PassOnToTabControl(window, record, message, wParam, lParam);
    return PassOn(window, record, message, wParam, lParam);
}
