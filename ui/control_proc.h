// The procedure every control with a record runs in front of its own.
#pragma once

#include "ui/support/control_data.h"

#include <windows.h>

LRESULT CALLBACK FRMBROWSER_CONTROLPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The control's own procedure, in the control's own character set; with no
// record, the default one.
LRESULT PassOn(HWND window, const ControlData* record, UINT message, WPARAM wParam, LPARAM lParam);
