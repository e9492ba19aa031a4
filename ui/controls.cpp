#include "ui/controls.h"

#include "ui/control_ids.h"
#include "ui/control_proc.h"
#include "ui/creation_failure.h"
#include "ui/support/control_data.h"
#include "ui/support/scaling.h"

#include <commctrl.h>

#include <vector>

HWND MainWindowHandle = nullptr;
HWND ToolbarHandle = nullptr;
std::int32_t ToolbarHeight = 0;
HWND Command1Handle = nullptr;
HWND AddressBoxHandle = nullptr;
HWND GoButtonHandle = nullptr;
HWND TabControlHandle = nullptr;

const char kControlFontSpec[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA,9,0";

const ControlDesign kControlDesigns[kDesignedControlCount] = {
    {"Command1", "Button", "Command1", &ID_COMMAND1, WS_CHILD | WS_TABSTOP | BS_NOTIFY | BS_CENTER | BS_VCENTER, 0,
     557, 58, 113, 108},
    {"AddressBox", "Edit", "", &ID_ADDRESS, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
     6, 6, 705, 32},
    {"GoButton", "Button", "GO", &ID_GO, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY | BS_CENTER | BS_VCENTER, 0,
     717, 6, 36, 32},
    {"TabControl1", "SysTabControl32", "", &ID_TABCONTROL1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | TCS_RAGGEDRIGHT, 0,
     13, 45, 527, 359},
};

namespace {

constexpr int kToolbarImageSize = 32;
constexpr int kImageListInitial = 8;
constexpr int kImageListGrowth = 1;
constexpr DWORD kToolbarStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS;
constexpr float kTabItemWidth = 40;
constexpr float kTabItemHeight = 22;
constexpr float kTabPadding = 4;
constexpr int kTabTextCapacity = 260;

struct ToolbarButtonDesign {
    int* command;        // null for a separator
    const char* icon;
    const char* caption;  // GBK
};

const ToolbarButtonDesign kToolbarButtons[] = {
    {&ID_TB_CLOSE, "IMAGE_TOOLBAR_CLOSE_32", "\xB9\xD8\xB1\xD5"},     // 关闭
    {nullptr, nullptr, nullptr},
    {&ID_TB_ADD, "IMAGE_TOOLBAR_ADD_32", "\xCC\xED\xBC\xD3"},         // 添加
    {nullptr, nullptr, nullptr},
    {&ID_TB_BACK, "IMAGE_BACK_32", "\xBA\xF3\xCD\xCB"},               // 后退
    {&ID_TB_FORWARD, "IMAGE_FORWARD_32", "\xC7\xB0\xBD\xF8"},         // 前进
    {&ID_TB_STOP, "IMAGE_STOP_32", "\xCD\xA3\xD6\xB9"},               // 停止
    {&ID_TB_REFRESH, "IMAGE_REFRESH_32", "\xCB\xA2\xD0\xC2"},         // 刷新
};
constexpr int kToolbarButtonCount = sizeof kToolbarButtons / sizeof kToolbarButtons[0];

const char kImageListStep[] = "a toolbar image (image list)";

HIMAGELIST CreateToolbarImageList()
{
    HIMAGELIST list = ImageList_Create(kToolbarImageSize, kToolbarImageSize, ILC_COLOR32 | ILC_MASK,
                                       kImageListInitial, kImageListGrowth);
    if (list == nullptr) {
        NoteCreationFailure(kImageListStep, GetLastError());
        return nullptr;
    }
    ImageList_SetBkColor(list, CLR_NONE);
    return list;
}

// Appends the icon's colour image with its mask and gives its index, -1
// for none. Handing the list the icon's own bitmaps gives the same image,
// alpha included, as ImageList_ReplaceIcon, which draws the icon into the
// list instead, at twice the cost under Wine; a monochrome icon, which
// has no colour image, is still drawn in.
int AppendIcon(HIMAGELIST list, HICON icon)
{
    ICONINFO parts = {};
    if (icon == nullptr || !GetIconInfo(icon, &parts))
        return -1;
    const int index = parts.hbmColor != nullptr ? ImageList_Add(list, parts.hbmColor, parts.hbmMask)
                                                : ImageList_ReplaceIcon(list, -1, icon);
    if (parts.hbmColor != nullptr)
        DeleteObject(parts.hbmColor);
    if (parts.hbmMask != nullptr)
        DeleteObject(parts.hbmMask);
    return index;
}

// Adds the icon to the list; its index there is the button's image. An
// icon the program file lacks gives -1; one it holds that still cannot be
// loaded or added is a failure (false).
bool AddButtonIcon(HINSTANCE instance, const char* iconName, HIMAGELIST list, int* index)
{
    const bool present = FindResourceA(instance, iconName, RT_GROUP_ICON) != nullptr;
    HICON icon = static_cast<HICON>(LoadImageA(instance, iconName, IMAGE_ICON, kToolbarImageSize, kToolbarImageSize, 0));
    DWORD error = icon == nullptr ? GetLastError() : ERROR_SUCCESS;
    *index = AppendIcon(list, icon);
    if (icon != nullptr && *index < 0)
        error = GetLastError();
    if (icon != nullptr)
        DestroyIcon(icon);
    if (present && *index < 0) {
        NoteCreationFailure(std::string("a toolbar image (") + iconName + ")", error);
        return false;
    }
    return true;
}

// The disabled and hot lists hold the same icons in the same order as the
// normal one, so they are made as copies of it once it is filled: drawing an
// icon into a list is the slow step (about 2 ms under Wine, against a tenth
// of that for copying a whole list).
HIMAGELIST CopyToolbarImageList(HIMAGELIST normal)
{
    HIMAGELIST copy = ImageList_Duplicate(normal);
    if (copy == nullptr) {
        NoteCreationFailure(kImageListStep, GetLastError());
        return nullptr;
    }
    ImageList_SetBkColor(copy, CLR_NONE);
    return copy;
}

// The toolbar with its buttons and images; 0 when it, or an image it
// should show, could not be made.
HWND CreateToolbar(HWND mainWindow, HINSTANCE instance)
{
    HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", kToolbarStyle, 0, 0, 0, 0, mainWindow,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_TOOLBAR)), instance, nullptr);
    if (toolbar == nullptr) {
        NoteCreationFailure("a control (toolbar)", GetLastError());
        return nullptr;
    }

    HIMAGELIST normalList = CreateToolbarImageList();
    if (normalList == nullptr)
        return nullptr;
    std::vector<TBBUTTON> buttons(kToolbarButtonCount);
    int captionIndex = 0;
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        const ToolbarButtonDesign& design = kToolbarButtons[i];
        TBBUTTON& button = buttons[i];
        button = {};
        button.fsState = TBSTATE_ENABLED;
        if (design.command == nullptr) {
            button.fsStyle = BTNS_SEP;
            button.iString = -1;
            continue;
        }
        button.idCommand = *design.command;
        if (!AddButtonIcon(instance, design.icon, normalList, &button.iBitmap)) {
            ImageList_Destroy(normalList);
            return nullptr;
        }
        button.fsStyle = BTNS_AUTOSIZE;
        button.iString = captionIndex++;
    }
    HIMAGELIST lists[3] = {normalList, CopyToolbarImageList(normalList), CopyToolbarImageList(normalList)};
    if (lists[1] == nullptr || lists[2] == nullptr) {
        for (HIMAGELIST list : lists) {
            if (list != nullptr)
                ImageList_Destroy(list);
        }
        return nullptr;
    }
    std::string captions = ToolbarCaptionPool();

    SendMessageA(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELONG(kToolbarImageSize, kToolbarImageSize));
    SendMessageA(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(lists[0]));
    SendMessageA(toolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(lists[1]));
    SendMessageA(toolbar, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(lists[2]));
    SendMessageA(toolbar, TB_ADDBUTTONSA, kToolbarButtonCount, reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageA(toolbar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(captions.data()));
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
    return toolbar;
}

int WindowHeight(HWND window)
{
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    return bounds.bottom - bounds.top;
}

// The control with its record, subclassed, in its font; 0 when either could
// not be made.
HWND CreateDesignedControl(HWND mainWindow, HINSTANCE instance, const ControlDesign& design, int toolbarHeight)
{
    Placement place = ControlPixelPlacement(design, toolbarHeight);
    HWND control = CreateWindowExA(design.extendedStyle, design.className, design.text, design.style, place.x,
                                   place.y, place.width, place.height, mainWindow,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(*design.id)), instance, nullptr);
    const ControlColours addressColours = {COLOR_WINDOWTEXT, COLOR_WINDOW};
    bool isAddressBox = design.id == &ID_ADDRESS;
    const ControlColours* colours = isAddressBox ? &addressColours : nullptr;
    if (control == nullptr || CreateControlData(control, kControlFontSpec, colours) == nullptr) {
        NoteCreationFailure(std::string("a control (") + design.name + ")", GetLastError());
        return nullptr;
    }
    return control;
}

void PrepareAddressBox(HWND addressBox)
{
    SendMessageA(addressBox, EM_LIMITTEXT, 0, 0);
    SendMessageA(addressBox, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    if (ControlData* record = GetControlData(addressBox))
        record->SelectAllOnFocus = 0;
}

WORD LowWordOfPixels(float pixels) { return static_cast<WORD>(RoundHalfEven(pixels) & 0xFFFF); }

void InsertPlaceholderTab(HWND tabControl, int index, const char* caption)
{
    char text[kTabTextCapacity] = {};
    lstrcpynA(text, caption, kTabTextCapacity);
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.lParam = 0;
    SendMessageA(tabControl, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
}

// The form design's three tabs, "Tab 1" selected, announced to the main
// window as a selection change from a window without control ID.
void PrepareTabControl(HWND mainWindow, HWND tabControl)
{
    SendMessageA(tabControl, TCM_SETITEMSIZE, 0,
                 MAKELPARAM(LowWordOfPixels(DesignToPixelsX(kTabItemWidth)),
                            LowWordOfPixels(DesignToPixelsY(kTabItemHeight))));
    SendMessageA(tabControl, TCM_SETPADDING, 0,
                 MAKELPARAM(LowWordOfPixels(DesignToPixelsX(kTabPadding)),
                            LowWordOfPixels(DesignToPixelsY(kTabPadding))));
    InsertPlaceholderTab(tabControl, 0, "Tab 1");
    SendMessageA(tabControl, TCM_SETCURSEL, 0, 0);
    InsertPlaceholderTab(tabControl, 1, "Tab 2");
    InsertPlaceholderTab(tabControl, 2, "Tab 3");

    for (UINT code : {static_cast<UINT>(TCN_SELCHANGING), static_cast<UINT>(TCN_SELCHANGE)}) {
        NMHDR header = {};
        header.hwndFrom = tabControl;
        header.idFrom = 0;
        header.code = code;
        SendMessageA(mainWindow, WM_NOTIFY, ID_TABCONTROL1, reinterpret_cast<LPARAM>(&header));
    }
}

}  // namespace

std::string ToolbarCaptionPool()
{
    std::string pool;
    for (const ToolbarButtonDesign& button : kToolbarButtons) {
        if (button.caption == nullptr)
            continue;
        pool += button.caption;
        pool += '\0';
    }
    pool += '\0';
    return pool;
}

Placement ControlPixelPlacement(const ControlDesign& design, int toolbarHeight)
{
    return ControlPlacement(design.x, design.yBelowToolbar, design.width, design.height, toolbarHeight,
                            CurrentScaleFactors());
}

bool CreateMainWindowControls(HWND mainWindow)
{
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(mainWindow, GWLP_HINSTANCE));
    HWND toolbar = CreateToolbar(mainWindow, instance);
    if (toolbar == nullptr)
        return false;
    int toolbarHeight = WindowHeight(toolbar);

    UseControlProcedure(FRMBROWSER_CONTROLPROC);
    HWND* handles[kDesignedControlCount] = {&Command1Handle, &AddressBoxHandle, &GoButtonHandle, &TabControlHandle};
    for (int i = 0; i < kDesignedControlCount; ++i) {
        *handles[i] = CreateDesignedControl(mainWindow, instance, kControlDesigns[i], toolbarHeight);
        if (*handles[i] == nullptr)
            return false;
        if (handles[i] == &AddressBoxHandle)
            PrepareAddressBox(AddressBoxHandle);
    }
    PrepareTabControl(mainWindow, TabControlHandle);
    // The hidden Command1 holds the focus first, also when the window is
    // first activated.
    SetFocus(Command1Handle);
    return true;
}
