// The procedure every control with a record runs in front of its own.
#pragma once

#include <windows.h>

LRESULT CALLBACK FRMBROWSER_CONTROLPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
