// Event handlers of the main window frmBrowser. Each returns 0, which lets
// the message go on to the rest of its processing.
#pragma once

#include <windows.h>

#include <cstdint>

std::int32_t FRMBROWSER_WM_CREATE(HWND window, void* creationParameter);
std::int32_t FRMBROWSER_WM_SIZE(HWND window, int clientWidth, int clientHeight);
std::int32_t FRMBROWSER_WM_COMMAND(HWND window, HWND control, int code, int id);
// Hides the window, disposes of the tabs, releases the engine and ends the
// process with status 0; it does not return.
[[noreturn]] void FRMBROWSER_WM_DESTROY(HWND window);
std::int32_t FRMBROWSER_TABCONTROL1_TCN_SELCHANGE();
std::int32_t FRMBROWSER_GOBUTTON_BN_CLICKED();
std::int32_t FRMBROWSER_COMMAND1_BN_CLICKED();
std::int32_t FRMBROWSER_ADDRESSBOX_WM_KEYUP(HWND form, HWND control, WPARAM virtualKey, LPARAM lParam);
std::int32_t FRMBROWSER_ADDRESSBOX_WM_KILLFOCUS(HWND form, HWND control);
std::int32_t FRMBROWSER_TABCONTROL1_CUSTOM(HWND form, HWND control, UINT message, WPARAM wParam, LPARAM lParam);

// Posted to the main window by the tab control's scroll arrows; handled
// once the tab control has moved its items.
constexpr UINT WM_PELITRAVION_TAB_ROW_SCROLLED = WM_APP + 1;


// The caption of a tab opened with the Add command: 新标签 in GBK.
extern const char kNewTabCaption[];
