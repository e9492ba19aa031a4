// The main window frmBrowser: its class, creation, display and procedure.
#pragma once

#include <windows.h>

#include <cstdint>

// Registers the class when needed, creates the window centred at its design
// size and shows it maximised. Returns the shown window, or 0.
HWND CreateMainWindow();

// Shows a window that carries its record; 0 for one without.
HWND ShowForm(HWND window, int showCommand);

LRESULT CALLBACK FRMBROWSER_WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

extern const char kMainWindowClass[];   // "FORM_PELITRAVION_FRMBROWSER_CLASS"

// The main window's class record as it is registered.
WNDCLASSEXA MainWindowClass(HINSTANCE instance);
