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
// it returns: its page was closed meanwhile. Once the user asked for no
// more of a page's dialogs, each is answered at once without showing (a
// "leave this page?" with leave).
void ShowPageDialog(View& view, const nlohmann::json& params);
// From a page's second dialog on, the user may ask for no more of them,
// until the user's own next navigation in the view.
void UserNavigates(View& view);
// The view's dialog, if one shows, goes without an answer: its page was
// closed, or Chromium took the dialog away itself.
void EndPageDialog(View& view);

}  // namespace devtools
