// The mouse cursor a page asks for, as one of the system's cursors. The
// page reports the CSS cursor under the mouse; the view's window shows the
// system cursor that stands for it.
#pragma once

#include <string>

namespace devtools {

// The system cursors by their resource numbers (IDC_ARROW is 32512, ...).
enum class SystemCursor : unsigned short {
    kHidden = 0,   // CSS "none": no cursor shows over the page
    kArrow = 32512,
    kIBeam = 32513,
    kWait = 32514,
    kCross = 32515,
    kSizeNWSE = 32642,
    kSizeNESW = 32643,
    kSizeWE = 32644,
    kSizeNS = 32645,
    kSizeAll = 32646,
    kNo = 32648,
    kHand = 32649,
    kAppStarting = 32650,
    kHelp = 32651,
};

// A computed CSS cursor ("pointer", "url(a.cur) 2 2, move") to the system
// cursor for its keyword, the last item of the list. The text comes from
// the page: anything unknown is the arrow.
SystemCursor CursorForCss(const std::string& css);

}  // namespace devtools
