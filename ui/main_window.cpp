#include "ui/main_window.h"

#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/creation_failure.h"
#include "ui/handlers.h"
#include "tabs/tab_set.h"
#include "ui/support/control_data.h"
#include "ui/support/layout.h"
#include "ui/support/scaling.h"

#include <commctrl.h>

const char kMainWindowClass[] = "FORM_PELITRAVION_FRMBROWSER_CLASS";

namespace {

constexpr DWORD kMainWindowExStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;
constexpr DWORD kMainWindowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
constexpr int kClassNameCapacity = 260;
constexpr WPARAM kSystemCommandMask = 0xFFF0;   // the low four bits are the system's own

HICON LoadFormIcon(HINSTANCE instance, int size)
{
    return static_cast<HICON>(LoadImageA(instance, "IMAGE_FORM_WEB_128", IMAGE_ICON, size, size, LR_SHARED));
}

// True when the class is there to create the window with: registered
// earlier, or now.
bool RegisterMainWindowClass(const char* className)
{
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(ModuleHandle, className, &existing))
        return true;
    WNDCLASSEXA windowClass = MainWindowClass(ModuleHandle);
    if (RegisterClassExA(&windowClass) != 0)
        return true;
    NoteCreationFailure("class registration", GetLastError());
    return false;
}

// One attempt: the class when it is missing, then the window, hidden, at
// its design size centred on the screen. 0 when any step failed; the
// window is then gone again.
HWND TryCreateMainWindow(const char* className)
{
    if (!RegisterMainWindowClass(className))
        return nullptr;
    SIZE size = MainWindowPixelSize(CurrentScaleFactors());
    POINT origin = CentredOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), size.cx, size.cy);
    HWND window = CreateWindowExA(kMainWindowExStyle, className, "Pelitravion", kMainWindowStyle, origin.x,
                                  origin.y, size.cx, size.cy, nullptr, nullptr, ModuleHandle, nullptr);
    DWORD error = GetLastError();
    if (IsWindow(window))
        return window;
    // A step inside WM_CREATE that failed has named itself already.
    NoteCreationFailure("CreateWindowExA", error);
    return nullptr;
}

// The window's record comes first: the controls' focus memory and the show
// step rely on it.
LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (AttachNewControlData(window) == nullptr) {
        NoteCreationFailure("the window's record", GetLastError());
        return -1;
    }
    MainWindowHandle = window;
    if (!CreateMainWindowControls(window)) {
        // A window without all of its controls is of no use: its creation
        // fails, and it goes without the record that would make its
        // WM_DESTROY end the process.
        DetachControlData(window);
        MainWindowHandle = nullptr;
        return -1;
    }
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    FRMBROWSER_WM_CREATE(window, creation ? creation->lpCreateParams : nullptr);
    return DefWindowProcA(window, WM_CREATE, wParam, lParam);
}

LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam)
{
    // The toolbar fits itself to the new width; a minimised window has none.
    if (wParam != SIZE_MINIMIZED) {
        if (HWND toolbar = GetDlgItem(window, ID_TOOLBAR))
            SendMessageA(toolbar, WM_SIZE, wParam, lParam);
    }
    FRMBROWSER_WM_SIZE(window, LOWORD(lParam), HIWORD(lParam));
    return DefWindowProcA(window, WM_SIZE, wParam, lParam);
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    int code = HIWORD(wParam);
    int id = LOWORD(wParam);
    FRMBROWSER_WM_COMMAND(window, reinterpret_cast<HWND>(lParam), code, id);
    if (id == ID_GO && code == BN_CLICKED)
        FRMBROWSER_GOBUTTON_BN_CLICKED();
    if (id == ID_COMMAND1 && code == BN_CLICKED)
        FRMBROWSER_COMMAND1_BN_CLICKED();
    return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
}

LRESULT OnNotify(HWND window, WPARAM wParam, LPARAM lParam)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
        HWND tabControl = GetDlgItem(window, ID_TABCONTROL1);
        if (tabControl != nullptr && header->hwndFrom == tabControl)
            SetFocus(tabControl);
        if (header->idFrom == static_cast<UINT_PTR>(ID_TABCONTROL1))
            FRMBROWSER_TABCONTROL1_TCN_SELCHANGE();
    }
    return DefWindowProcA(window, WM_NOTIFY, wParam, lParam);
}

LRESULT OnSetFocus(HWND window, WPARAM wParam, LPARAM lParam)
{
    const ControlData* record = GetControlData(window);
    SetFocus(record ? record->FocusControl : nullptr);
    return DefWindowProcA(window, WM_SETFOCUS, wParam, lParam);
}

// The close box, Alt+F4 and the system menu all arrive here; the window is
// destroyed by the default processing of the WM_CLOSE sent on.
LRESULT OnSysCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    if ((wParam & kSystemCommandMask) == SC_CLOSE) {
        SendMessageA(window, WM_CLOSE, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
}

// Only a window that carries its record is the browser's: one whose
// creation failed is destroyed without it, and that is no close of the
// browser.
LRESULT OnDestroy(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (GetControlData(window) == nullptr)
        return DefWindowProcA(window, WM_DESTROY, wParam, lParam);
    FRMBROWSER_WM_DESTROY(window);
    return 0;
}

LRESULT OnColoursChanged(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EnumChildWindows(window, RefreshControlColours, 0);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

WNDCLASSEXA MainWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = FRMBROWSER_WNDPROC;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadFormIcon(instance, 32);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kMainWindowClass;
    windowClass.hIconSm = LoadFormIcon(instance, 16);
    return windowClass;
}

HWND CreateMainWindow()
{
    char className[kClassNameCapacity];
    lstrcpynA(className, kMainWindowClass, kClassNameCapacity);
    HWND window = nullptr;
    for (int attempt = 1; attempt <= kCreationAttempts && window == nullptr; ++attempt) {
        if (DWORD pause = PauseBeforeAttemptMs(attempt))
            Sleep(pause);
        ClearCreationFailure();
        window = TryCreateMainWindow(className);
    }
    if (window == nullptr)
        return nullptr;
    // Not tried again: the window exists, and a second one must not.
    HWND shown = ShowForm(window, SW_SHOWMAXIMIZED);
    if (shown == nullptr)
        NoteCreationFailure("the window's record", ERROR_NOT_FOUND);
    return shown;
}

HWND ShowForm(HWND window, int showCommand)
{
    if (GetControlData(window) == nullptr)
        return nullptr;
    ShowWindow(window, showCommand);
    return window;
}

LRESULT CALLBACK FRMBROWSER_WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:          return OnCreate(window, wParam, lParam);
    case WM_SIZE:            return OnSize(window, wParam, lParam);
    case WM_COMMAND:         return OnCommand(window, wParam, lParam);
    case WM_NOTIFY:          return OnNotify(window, wParam, lParam);
    case WM_SETFOCUS:        return OnSetFocus(window, wParam, lParam);
    case WM_SYSCOMMAND:      return OnSysCommand(window, wParam, lParam);
    case WM_DESTROY:         return OnDestroy(window, wParam, lParam);
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:    return OnColoursChanged(window, message, wParam, lParam);
    case WM_PELITRAVION_TAB_ROW_SCROLLED: clsWKE.PlaceCloseButtons(); return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return ApplyControlColours(window, message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    }
    // WM_CLOSE destroys the window; WM_GETMINMAXINFO sets no limits.
    return DefWindowProcA(window, message, wParam, lParam);
}
