// The window handles and texts that several layers of the browser read:
// the program's module, the main window and its controls, and the caption
// used where no page title applies. Each is set in one place only, where it
// is defined: the module and the caption by start-up, the handles as the
// main window and its controls are made.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Start-up (app/main_loop.cpp).
extern HINSTANCE ModuleHandle;
extern std::string DefaultCaption;

// The main window and its controls (ui/controls.cpp).
extern HWND MainWindowHandle;
extern HWND ToolbarHandle;
extern std::int32_t ToolbarHeight;
extern HWND Command1Handle;
extern HWND AddressBoxHandle;
extern HWND GoButtonHandle;
extern HWND TabControlHandle;
