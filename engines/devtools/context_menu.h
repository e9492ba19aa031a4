// The view's context menu: a native popup menu at the mouse with the items
// for what the page reported under the right-click, and what each does.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// Runs the menu's own loop until the user chooses or dismisses it; the
// view may be gone when it returns, and nothing of it is touched then.
void ShowContextMenu(View& view, const PageContext& context);

}  // namespace devtools
