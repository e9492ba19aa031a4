// A page's alert, confirm, prompt and "leave this page?" (beforeunload), as
// native modal dialogs owned by the browser's main window: the page's text,
// its address in the caption, and the user's answer back to the page.
// Chromium holds the page's script until it has that answer.
#pragma once

#include "engines/devtools/engine_state.h"

#include <nlohmann/json.hpp>

namespace devtools {

// Browser's thread: shows the dialog Page.javascriptDialogOpening described
// (params) and hands the page the user's answer. The view may be gone once
// it returns: its page was closed meanwhile.
void ShowPageDialog(View& view, const nlohmann::json& params);
// The view's dialog, if one shows, goes without an answer: its page was
// closed, or Chromium took the dialog away itself.
void EndPageDialog(View& view);

}  // namespace devtools
