// Chromium's events as the reader thread routes them: each one goes to the
// view whose session it names, as a note or a frame for the view's window
// to take on the browser's thread. Chromium's popups of our pages are
// closed here at once.
#pragma once

#include <nlohmann/json.hpp>

namespace devtools {

// Called on the reader thread for every message that is not an answer.
void ReceiveEvent(const nlohmann::json& message);

}  // namespace devtools
