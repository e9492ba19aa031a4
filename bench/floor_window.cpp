// The floor for Pelitravion's start-up: a plain Win32 program with the
// same main window and controls, and nothing else. A toolbar with the same
// six buttons, icons and captions, an address box, a "GO" button and an
// empty tab control, in the same classes and styles, under the same
// manifest (common controls 6), shown maximised and laid out the way
// Pelitravion lays out its window. It is written the way such a program is
// usually written: one image list filled with LoadImage, one font shared by
// the controls, no subclassing, no engine.
#include <windows.h>
#include <commctrl.h>

namespace {

const char kFloorWindowClass[] = "PelitravionBenchFloorWindow";

// The control IDs Pelitravion's window uses, so that the start-up timer
// finds this window laid out by the same test.
constexpr int kToolbarID = 5100;
constexpr int kAddressID = 1001;
constexpr int kGoID = 1002;
constexpr int kTabControlID = 1003;

constexpr int kIconSize = 32;

struct ToolbarButton {
    int command;         // 0 for a separator
    const char* icon;
};

const ToolbarButton kButtons[] = {
    {5101, "IMAGE_TOOLBAR_CLOSE_32"}, {0, nullptr},
    {5103, "IMAGE_TOOLBAR_ADD_32"},   {0, nullptr},
    {5105, "IMAGE_BACK_32"},          {5106, "IMAGE_FORWARD_32"},
    {5107, "IMAGE_STOP_32"},          {5108, "IMAGE_REFRESH_32"},
};
constexpr int kButtonCount = sizeof kButtons / sizeof kButtons[0];

// 关闭 添加 后退 前进 停止 刷新 in GBK, each ended by a zero byte, and one
// more zero at the end.
const char kCaptions[] =
    "\xB9\xD8\xB1\xD5\0\xCC\xED\xBC\xD3\0\xBA\xF3\xCD\xCB\0\xC7\xB0\xBD\xF8\0\xCD\xA3\xD6\xB9\0\xCB\xA2\xD0\xC2\0";

HWND toolbar = nullptr;
HWND addressBox = nullptr;
HWND goButton = nullptr;
HWND tabControl = nullptr;
HFONT controlFont = nullptr;
int dpi = 96;

int Scale(int designPixels) { return MulDiv(designPixels, dpi, 96); }

HWND CreateToolbar(HWND window, HINSTANCE instance)
{
    HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER |
                                   TBSTYLE_FLAT | TBSTYLE_TOOLTIPS,
                               0, 0, 0, 0, window, reinterpret_cast<HMENU>(kToolbarID), instance, nullptr);
    if (bar == nullptr)
        return nullptr;
    HIMAGELIST images = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, 6, 0);
    TBBUTTON buttons[kButtonCount] = {};
    int caption = 0;
    for (int i = 0; i < kButtonCount; ++i) {
        buttons[i].fsState = TBSTATE_ENABLED;
        if (kButtons[i].command == 0) {
            buttons[i].fsStyle = BTNS_SEP;
            buttons[i].iString = -1;
            continue;
        }
        HICON icon = static_cast<HICON>(LoadImageA(instance, kButtons[i].icon, IMAGE_ICON, kIconSize, kIconSize, 0));
        buttons[i].iBitmap = ImageList_AddIcon(images, icon);
        DestroyIcon(icon);
        buttons[i].idCommand = kButtons[i].command;
        buttons[i].fsStyle = BTNS_AUTOSIZE;
        buttons[i].iString = caption++;
    }
    SendMessageA(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(bar, TB_SETBITMAPSIZE, 0, MAKELONG(kIconSize, kIconSize));
    SendMessageA(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    SendMessageA(bar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(kCaptions));
    SendMessageA(bar, TB_ADDBUTTONSA, kButtonCount, reinterpret_cast<LPARAM>(buttons));
    SendMessageA(bar, TB_AUTOSIZE, 0, 0);
    return bar;
}

HWND CreateControl(HWND window, HINSTANCE instance, DWORD exStyle, const char* className, const char* text,
                   DWORD style, int id, int x, int y, int width, int height)
{
    HWND control = CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, Scale(x),
                                   Scale(y), Scale(width), Scale(height), window, reinterpret_cast<HMENU>(id),
                                   instance, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont), FALSE);
    return control;
}

int Height(HWND window)
{
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    return bounds.bottom - bounds.top;
}

bool CreateControls(HWND window)
{
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // 微软雅黑, 9 points.
    controlFont = CreateFontA(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                              "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA");
    toolbar = CreateToolbar(window, instance);
    const int top = toolbar ? Height(toolbar) : 0;
    addressBox = CreateControl(window, instance, WS_EX_CLIENTEDGE, "Edit", "", ES_AUTOHSCROLL, kAddressID, 6,
                               top + 6, 705, 32);
    SendMessageA(addressBox, EM_LIMITTEXT, 0, 0);
    SendMessageA(addressBox, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    goButton = CreateControl(window, instance, 0, "Button", "GO", BS_NOTIFY | BS_CENTER | BS_VCENTER, kGoID, 717,
                             top + 6, 36, 32);
    tabControl = CreateControl(window, instance, 0, WC_TABCONTROLA, "", TCS_RAGGEDRIGHT, kTabControlID, 13,
                               top + 45, 527, 359);
    SendMessageA(tabControl, TCM_SETITEMSIZE, 0, MAKELPARAM(Scale(40), Scale(22)));
    SendMessageA(tabControl, TCM_SETPADDING, 0, MAKELPARAM(Scale(4), Scale(4)));
    return toolbar && addressBox && goButton && tabControl;
}

// The address box and "GO" in a row under the toolbar, the tab control
// filling the rest.
void LayOut(int width, int height)
{
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
    const int top = Height(toolbar);
    RECT go = {};
    GetWindowRect(goButton, &go);
    const int goWidth = go.right - go.left;
    const int goHeight = go.bottom - go.top;
    MoveWindow(addressBox, 0, top, width - goWidth, goHeight, TRUE);
    MoveWindow(goButton, width - goWidth, top, goWidth, goHeight, TRUE);
    MoveWindow(tabControl, 0, top + goHeight, width, height - top - goHeight, TRUE);
}

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return CreateControls(window) ? 0 : -1;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            LayOut(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        DeleteObject(controlFont);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&classes);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = FloorWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(LoadImageA(instance, "IMAGE_FORM_WEB_128", IMAGE_ICON, 32, 32, LR_SHARED));
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageA(instance, "IMAGE_FORM_WEB_128", IMAGE_ICON, 16, 16, LR_SHARED));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kFloorWindowClass;
    if (!RegisterClassExA(&windowClass))
        return 1;
    HWND window = CreateWindowExA(0, kFloorWindowClass, "Pelitravion floor", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 776, 516, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 1;
    ShowWindow(window, SW_SHOWMAXIMIZED);

    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
