// A view's history, as Chromium keeps it, and Chromium's own start page.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// Whether the view's history has an entry step places away from the
// current one (-1 back, +1 forward).
bool HasHistoryEntry(const View& view, int step);
// Loads that entry, if there is one.
void GoToHistoryEntry(View& view, int step);

// Closes the pages Chromium opened before any view asked for one.
void CloseStartPage(Engine& engine);

}  // namespace devtools
