/*
 * Gives tests a real form window whose procedure keeps the notifications its controls send. The
 * constructor registers the window class if needed, empties the notice list, creates the window
 * and attaches a control record; the window procedure has controls coloured, adds to the list and
 * frees the record when the window ends. The list is shared by the whole file, so making a new
 * PlainParent wipes the notices of the one before.
 */
#include "tests/unit/support/plain_parent.h"

#include "ui/control_proc.h"
#include "ui/support/control_data.h"

namespace {

const char kPlainParentClass[] = "PelitravionTestPlainParent";
constexpr DWORD kPlainParentStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

std::vector<FormNotice> keptNotices;

void Keep(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        // The code is the high word: wParam 0x03000005 is code 0x300 from control 5. idFrom stays
        // 0, as the id is in wParam's low word.
        keptNotices.push_back({message, wParam, reinterpret_cast<HWND>(lParam), 0, HIWORD(wParam)});
        return;
    }
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr)
        keptNotices.push_back({message, wParam, header->hwndFrom, header->idFrom, header->code});
}

LRESULT CALLBACK PlainParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        return ApplyControlColours(window, message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
    case WM_NOTIFY:
        Keep(message, wParam, lParam);
        break;
    case WM_NCDESTROY:
        if (ControlData* record = GetControlData(window)) {
            // The property goes before the record is freed, so the window is never left pointing
            // to a dead one.
            RemovePropA(window, kControlDataProperty);
            FreeControlData(record);
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterPlainParent()
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    HINSTANCE module = GetModuleHandleA(nullptr);
    if (GetClassInfoExA(module, kPlainParentClass, &windowClass))
        return;
    windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PlainParentProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kPlainParentClass;
    RegisterClassExA(&windowClass);
}

}  // namespace

PlainParent::PlainParent(int clientWidth, int clientHeight)
{
    RegisterPlainParent();
    keptNotices.clear();
    // Its controls are subclassed as the main window's are.
    UseControlProcedure(FRMBROWSER_CONTROLPROC);
    // Grows the wanted client area to a whole window. With borders 8 wide, a client width of 800
    // gives left -8 and right 808, so the window is made 816 wide.
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, kPlainParentStyle, FALSE, 0);
    window_ = CreateWindowExA(0, kPlainParentClass, "Pelitravion test form", kPlainParentStyle, 0, 0,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (window_ != nullptr)
        AttachNewControlData(window_);
}

PlainParent::~PlainParent()
{
    if (IsWindow(window_))
        DestroyWindow(window_);
    // Handles what the destruction left queued, so it does not reach the next test.
    PumpMessages();
}

const std::vector<FormNotice>& PlainParent::notices() const
{
    return keptNotices;
}

void PlainParent::Show()
{
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    PumpMessages();
}

HWND PlainParent::AddChild(const char* className, int id, DWORD style, const char* text, HWND parent)
{
    return CreateWindowExA(0, className, text, style, 10, 10, 120, 30, parent != nullptr ? parent : window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                           nullptr);
}

Placement PlainParent::PlaceOf(HWND child) const
{
    RECT bounds = {};
    GetWindowRect(child, &bounds);
    // Both corners are converted in one call, as a RECT is laid out as two POINTs.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&bounds), 2);
    return {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
