#include "ui/handlers.h"

#include "engine/wke_binding.h"
#include "engine/wke_text.h"
#include "tabs/tab_set.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/shortcuts.h"
#include "ui/support/layout.h"
#include "ui/support/trace.h"
#include "ui/support/window_ops.h"

#include <cstdlib>

const char kNewTabCaption[] = "\xD0\xC2\xB1\xEA\xC7\xA9";

namespace {

// The address box's text as bytes, or, when it holds characters the code
// page lacks (typed or pasted), as the user typed it with those
// percent-encoded: never "?", which would make another address of it.
std::string TypedAddress(HWND addressBox)
{
    const std::string bytes = GetControlText(addressBox);
    const std::wstring typed = GetControlTextWide(addressBox);
    if (typed == LocalBytesAsTheSystemReadsThem(bytes))
        return bytes;
    return AddressToLocal(typed);
}

// Hides, minimises and destroys the window; its WM_DESTROY ends the process.
std::int32_t CloseFromToolbar(HWND window)
{
    ShowWindow(window, SW_HIDE);
    CloseWindow(window);
    DestroyWindow(window);
    return 0;
}

std::int32_t AddTabFromToolbar()
{
    clsWKE.AddWKE(kNewTabCaption, "");
    clsWKE.ChangeChildWindow();
    return 0;
}

}  // namespace

std::int32_t FRMBROWSER_WM_CREATE(HWND, void*)
{
    ToolbarHandle = FindChildByID(MainWindowHandle, static_cast<std::uint16_t>(ID_TOOLBAR));
    int toolbarWidth = 0;
    int toolbarHeight = 0;
    if (GetControlSize(ToolbarHandle, &toolbarWidth, &toolbarHeight))
        ToolbarHeight = toolbarHeight;
    clsWKE.AttachTabControl(TabControlHandle);
    return 0;
}

// Also runs for a minimised window, with a client size of 0 by 0: the sizes
// then go negative and are handed to the platform as they are.
std::int32_t FRMBROWSER_WM_SIZE(HWND, int clientWidth, int clientHeight)
{
    int goWidth = 0;
    int goHeight = 0;
    GetControlSize(GoButtonHandle, &goWidth, &goHeight);
    MainWindowLayout layout = LayOutMainWindow(clientWidth, clientHeight, ToolbarHeight, goWidth, goHeight);

    SetControlPos(AddressBoxHandle, layout.addressBox.x, layout.addressBox.y);
    SetControlPos(GoButtonHandle, layout.goButton.x, layout.goButton.y);
    SetControlSize(AddressBoxHandle, layout.addressBox.width, layout.addressBox.height);
    SetControlPos(TabControlHandle, layout.tabControl.x, layout.tabControl.y);
    SetControlSize(TabControlHandle, layout.tabControl.width, layout.tabControl.height);
    if (WKEReady == 1)
        clsWKE.ResizeChildWindow();
    return 0;
}

std::int32_t FRMBROWSER_WM_COMMAND(HWND window, HWND, int, int id)
{
    if (id == ID_TB_CLOSE)
        return CloseFromToolbar(window);
    if (WKEReady == 0)
        return 0;
    if (id == ID_TB_ADD)
        return AddTabFromToolbar();
    if (id == ID_TB_BACK)
        clsWKE.GoBack();
    else if (id == ID_TB_FORWARD)
        clsWKE.GoForward();
    else if (id == ID_TB_STOP)
        clsWKE.Stop();
    else if (id == ID_TB_REFRESH)
        clsWKE.Reload();
    return 0;
}

void FRMBROWSER_WM_DESTROY(HWND)
{
    if (MainWindowHandle != nullptr)
        ShowWindow(MainWindowHandle, SW_HIDE);
    clsWKE.Dispose();
    UnloadWKE();
    std::exit(0);
}

std::int32_t FRMBROWSER_TABCONTROL1_TCN_SELCHANGE()
{
    if (WKEReady == 0)
        return 0;
    clsWKE.ChangeChildWindow();
    std::int32_t current = clsWKE.CurrentIndex();
    if (current >= 0 && static_cast<std::size_t>(current) < clsWKE.URLs.size())
        SetControlText(AddressBoxHandle, clsWKE.URLs[current]);
    return 0;
}

std::int32_t FRMBROWSER_GOBUTTON_BN_CLICKED()
{
    if (WKEReady == 0)
        return 0;
    std::string address = TypedAddress(AddressBoxHandle);
    // Loaded: the box follows the page again.
    ForgetUserChanges(AddressBoxHandle);
    clsWKE.LoadURL(address);
    // As in every browser: PageDown and Space scroll the page at once.
    FocusCurrentPage();
    return 0;
}

// The window stays open with an inert tab set.
std::int32_t FRMBROWSER_COMMAND1_BN_CLICKED()
{
    clsWKE.Dispose();
    UnloadWKE();
    return 0;
}

// Only the release of Enter loads, so holding the key down loads once.
std::int32_t FRMBROWSER_ADDRESSBOX_WM_KEYUP(HWND, HWND, WPARAM virtualKey, LPARAM)
{
    if (WKEReady != 0 && virtualKey == VK_RETURN)
        FRMBROWSER_GOBUTTON_BN_CLICKED();
    return 0;
}

// Once the user leaves the box, it follows the page's address again; what
// they typed stays until the page next reports one.
std::int32_t FRMBROWSER_ADDRESSBOX_WM_KILLFOCUS(HWND, HWND control)
{
    ForgetUserChanges(control);
    return 0;
}

std::int32_t FRMBROWSER_TABCONTROL1_CUSTOM(HWND form, HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_DRAWITEM)
        Trace({"WM_DRAWITEM-->FRMBROWSER_TABCONTROL1_CUSTOM"});
    // The row scrolls after this returns; the close buttons follow it then.
    if (message == WM_HSCROLL)
        PostMessageA(form, WM_PELITRAVION_TAB_ROW_SCROLLED, 0, 0);
    if (message == WM_PAINT)
        clsWKE.RepaintControlsOverRow();
    return 0;
}
