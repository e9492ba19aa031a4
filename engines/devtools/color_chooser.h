// A page's colour field opens the Windows colour dialog.
#pragma once

#include <windows.h>

namespace devtools {

// The colour chosen starting from initial (0x00bbggrr); false when the
// dialog was cancelled. Runs the dialog's own loop.
bool ChooseFieldColor(HWND owner, COLORREF initial, COLORREF& chosen);

}  // namespace devtools
