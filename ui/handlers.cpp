#include "ui/handlers.h"

#include "app/trace.h"
#include "engine/wke_binding.h"
#include "tabs/tab_set.h"
#include "ui/controls.h"
#include "ui/support/window_ops.h"

std::int32_t FRMBROWSER_GOBUTTON_BN_CLICKED()
{
    if (WKEReady == 0)
        return 0;
    std::string address = GetControlText(AddressBoxHandle);
    clsWKE.LoadURL(address);
    return 0;
}

// Only the release of Enter loads, so holding the key down loads once.
std::int32_t FRMBROWSER_ADDRESSBOX_WM_KEYUP(HWND, HWND, WPARAM virtualKey, LPARAM)
{
    if (WKEReady != 0 && virtualKey == VK_RETURN)
        FRMBROWSER_GOBUTTON_BN_CLICKED();
    return 0;
}

std::int32_t FRMBROWSER_TABCONTROL1_CUSTOM(HWND, HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_DRAWITEM)
        Trace({"WM_DRAWITEM-->FRMBROWSER_TABCONTROL1_CUSTOM"});
    return 0;
}
