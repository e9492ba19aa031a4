// How the tab control paints: in pieces that no page covers, its row
// through a copy that its children's backgrounds are printed from.
#pragma once

#include "ui/support/control_data.h"

#include <windows.h>

// Paints what the tab control has to paint, as its WM_PAINT.
LRESULT PaintTabControl(HWND tabControl, const ControlData* record);

// Prints into dc, as WM_PRINTCLIENT would, what the tab control shows in
// dc's clip box, from the copy of its row when the copy holds all of it
// still current; false, with nothing drawn, when the control must print it
// itself.
bool PrintFromRowBackdrop(HWND tabControl, HDC dc);

// Lets go of the copy of the tab control's row: the control is going, or
// its look changed in a way it may not mark for painting.
void ForgetRowBackdrop(HWND tabControl);
