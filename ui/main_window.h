// The main window frmBrowser.
#pragma once

#include <windows.h>
#include <cstdint>

// Registers the class when needed, creates the window centred at its design
// size and shows it maximised. Returns the window, or 0 when it could not be
// made; the process then ends with status 0, since no window could ever end
// the message loop.
HWND CreateMainWindow();

LRESULT CALLBACK FRMBROWSER_WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Hides the window, disposes of the tabs, releases the engine and ends the
// process with status 0.
std::int32_t FRMBROWSER_WM_DESTROY(HWND window);
