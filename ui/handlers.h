// Event handlers of the main window frmBrowser. Each returns 0, which lets
// the message go on to the rest of its processing.
#pragma once

#include <windows.h>

#include <cstdint>

std::int32_t FRMBROWSER_GOBUTTON_BN_CLICKED();
std::int32_t FRMBROWSER_ADDRESSBOX_WM_KEYUP(HWND form, HWND control, WPARAM virtualKey, LPARAM lParam);
std::int32_t FRMBROWSER_TABCONTROL1_CUSTOM(HWND form, HWND control, UINT message, WPARAM wParam, LPARAM lParam);
