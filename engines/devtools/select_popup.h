// A page's drop-down list as a native one: a list under its element with
// the options, the selected one marked, taking the keyboard and the mouse
// as a Windows drop-down does, until an option is chosen or the list is
// dismissed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace devtools {

struct ListOption {
    std::u16string label;
    bool disabled;
};

// anchor in screen pixels. Runs a loop of its own; the index of the option
// chosen, or -1 when the list was dismissed (Esc, a click elsewhere, the
// window left) or the owner went away.
int ChooseFromDropDown(HWND owner, const RECT& anchor, const std::vector<ListOption>& options, int selected);

}  // namespace devtools
