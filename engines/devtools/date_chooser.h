// A page's date field opens the Windows month calendar, as a popup at the
// field: a click on a day or Enter chooses, Esc or a click elsewhere
// leaves the field as it is.
#pragma once

#include "engines/devtools/field_date.h"

#include <windows.h>

namespace devtools {

struct DateChoice {
    bool hasValue = false;   // else the calendar starts from today
    FieldDate value;
    bool hasFirst = false;   // the field's min and max, when it has them
    FieldDate first;
    bool hasLast = false;
    FieldDate last;
};

// anchor in screen pixels. Runs a loop of its own; false when nothing was
// chosen or the owner went away.
bool ChooseFieldDate(HWND owner, const RECT& anchor, const DateChoice& field, FieldDate& chosen);

}  // namespace devtools
