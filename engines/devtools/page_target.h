// Each view's page in Chromium: made once Chromium is ready, prepared, and
// sent the commands that waited for it, in order. Everything here runs on
// the browser's thread and never waits for Chromium: answers come back on
// the reader thread and reach the view through its window.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// The view wants a page: made now if Chromium is ready, once it is
// otherwise, and Chromium started (again) if it is not running. A view
// just made (newView) takes a popup on offer as its page.
void RequestPage(View& view, bool newView = false);

// Sent to the view's page now, or kept for it until it is made.
void SendToPage(View& view, const std::string& method, const nlohmann::json& params,
                DevToolsClient::AnswerHandler onAnswer = nullptr);

// Handlers of the view window's messages.
void OnPageMade(View& view);
void OnPagePrepared(View& view);
void OnEngineChanged(View& view);

// The view is going: its page closes at once, and one still being made
// closes when it comes.
void ClosePage(View& view);

}  // namespace devtools
