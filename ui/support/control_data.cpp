/*
 * Hangs a heap record on a window as a property and uses it to subclass controls, set their fonts
 * and answer their colour messages. CreateControlData builds the record step by step; the colour
 * functions later find it again through the window alone. UseControlProcedure has to run before
 * it, or controls keep their own procedure. On detaching, the property goes before the memory, so
 * that a lookup cannot return a freed record.
 */
#include "ui/support/control_data.h"

#include "ui/support/font_spec.h"


const char kControlDataProperty[] = "FLY_PTR";

namespace {

constexpr int kClassNameCapacity = 260;
WNDPROC controlProcedure = nullptr;

// Compares the class name without regard to case. Subclassing leaves the class name as it is, so
// the answer is the same before and after.
bool IsEditControl(HWND window)
{
    char className[kClassNameCapacity] = {};
    GetClassNameA(window, className, kClassNameCapacity);
    return lstrcmpiA(className, "EDIT") == 0;
}

}  // namespace

void UseControlProcedure(WNDPROC procedure)
{
    controlProcedure = procedure;
}

ControlData* GetControlData(HWND window)
{
    if (window == nullptr)
        return nullptr;
    return static_cast<ControlData*>(GetPropA(window, kControlDataProperty));
}

ControlData* AttachNewControlData(HWND window)
{
    // Zeroed memory means no colours, no font and no earlier procedure until CreateControlData
    // fills them in.
    auto* record = static_cast<ControlData*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ControlData)));
    if (record == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A record the window does not carry would be found by no one.
    if (!SetPropA(window, kControlDataProperty, record)) {
        // Kept aside because HeapFree may overwrite the error the caller is to see.
        DWORD error = GetLastError();
        HeapFree(GetProcessHeap(), 0, record);
        SetLastError(error);
        return nullptr;
    }
    return record;
}

// The value answered may be a handle rather than a code address when the two procedures differ in
// character set, so it has to be called through CallWindowProc.
WNDPROC ReplaceWindowProcedure(HWND window, WNDPROC procedure, bool unicode)
{
    const LONG_PTR replacement = reinterpret_cast<LONG_PTR>(procedure);
    return reinterpret_cast<WNDPROC>(unicode ? SetWindowLongPtrW(window, GWLP_WNDPROC, replacement)
                                             : SetWindowLongPtrA(window, GWLP_WNDPROC, replacement));
}

void DetachControlData(HWND window)
{
    ControlData* record = GetControlData(window);
    if (record == nullptr)
        return;
    RemovePropA(window, kControlDataProperty);
    FreeControlData(record);
}

void FreeControlData(ControlData* record)
{
    if (record != nullptr)
        HeapFree(GetProcessHeap(), 0, record);
}

ControlData* CreateControlData(HWND control, const std::string& fontSpec, const ControlColours* colours)
{
    // A control that could not be created gets nothing that would only leak.
    if (!IsWindow(control))
        return nullptr;
    ControlData* record = AttachNewControlData(control);
    if (record == nullptr)
        return nullptr;
    // Attached before the procedure is replaced, so the subclass procedure
    // finds the record from its very first message. An edit control stays
    // a Unicode window: what the user types or pastes keeps every
    // character, also those the code page lacks.
    if (controlProcedure != nullptr)
        record->OldWndProc = ReplaceWindowProcedure(control, controlProcedure, IsEditControl(control));
    // A null font is not sent, and the control then keeps the one it has.
    record->FontHandle = CreateFontFromSpec(fontSpec);
    if (record->FontHandle != nullptr)
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(record->FontHandle), TRUE);
    record->WindowHandle = control;
    if (colours != nullptr) {
        record->HasColours = 1;
        record->TextColour = colours->text;
        record->BackColour = colours->back;
        record->BackBrush = GetSysColorBrush(record->BackColour);
    }
    return record;
}

// A control without a record borrows that of the focused control; when neither has one, or it
// holds no colours, the default procedure answers. The brush returned paints the control's
// background, while the colours set on dc apply to its text.
LRESULT ApplyControlColours(HWND form, UINT message, HDC dc, HWND control)
{
    ControlData* record = GetControlData(control);
    if (record == nullptr)
        record = GetControlData(GetFocus());
    if (record == nullptr || record->HasColours == 0)
        return DefWindowProcA(form, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));

    SetTextColor(dc, GetSysColor(record->TextColour));
    SetBkColor(dc, GetSysColor(record->BackColour));
    HBRUSH result = record->BackBrush;
    if (IsEditControl(record->WindowHandle)) {
        SetBkMode(dc, OPAQUE);
        // A disabled edit control gets the button face both behind its text and as its brush, so
        // the two match.
        if (!IsWindowEnabled(control)) {
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            result = GetSysColorBrush(COLOR_BTNFACE);
        }
    } else {
        SetBkMode(dc, TRANSPARENT);
    }
    return reinterpret_cast<LRESULT>(result);
}

BOOL CALLBACK RefreshControlColours(HWND window, LPARAM)
{
    ControlData* record = GetControlData(window);
    if (record == nullptr || record->HasColours == 0)
        return TRUE;
    if (record->BackBrush != nullptr)
        DeleteObject(record->BackBrush);
    record->BackBrush = GetSysColorBrush(record->BackColour);
    return TRUE;
}
