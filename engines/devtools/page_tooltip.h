// The title attribute under the mouse as a Windows tooltip of the view,
// shown after the system's hover delay.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// The tip the page reported, "" for none; the view's tooltip is made the
// first time.
void ShowPageTooltip(View& view, const std::string& utf8);
void DestroyPageTooltip(View& view);

}  // namespace devtools
