// A view's history, as Chromium last reported it: the browser asks whether
// it can go back or forward whenever it likes, and the answer comes from
// what the engine keeps, never from a wait on Chromium.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// Whether the view's history has an entry step places away from the
// current one (-1 back, +1 forward).
bool HasHistoryEntry(View& view, int step);
// Loads that entry, if there is one.
void GoToHistoryEntry(View& view, int step);

// On the reader thread, with Engine::lock held: the page's history may have
// changed, and Chromium is asked for it again.
void RefreshHistoryLocked(View& view);

// Chromium's answer to Page.getNavigationHistory, as kept.
NavigationHistory HistoryFromAnswer(const nlohmann::json& answer);

}  // namespace devtools
