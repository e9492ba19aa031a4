// Chromium's events as the reader thread routes them: each one goes to the
// view whose session it names, as a note or a frame for the view's window
// to take on the browser's thread.
#pragma once

#include "engines/devtools/engine_state.h"

#include <nlohmann/json.hpp>

namespace devtools {

// Called on the reader thread for every message that is not an answer.
void ReceiveEvent(nlohmann::json& message);

// With Engine::lock held: note goes to view, whose window is told once
// until it takes its notes. A title or an address waits alone: only the
// newest of each counts, however many come.
void PostNoteLocked(View& view, Note note);

// With Engine::lock held: the browser hears the shown document's title
// again (after Stop, or a load that showed no new document), unless a newer
// one is on its way already.
void ReportTitleAgainLocked(View& view, bool fromStop);

}  // namespace devtools
