// What the page reports of the user's own actions (the action script's
// reports and Chromium's file chooser), taken on the browser's thread: each
// counts only just after a press or key of the user's that could have
// caused it, and what it asks for (a menu, a list, a month calendar, a
// colour or file dialog) is shown from a message of its own, kAskWaiting.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// A report of the action script, from the page's world of that context.
void TakePageAction(View& view, const std::string& payload, long long context);
// Chromium's file chooser opened for the file input node.
void TakeFileChooser(View& view, const std::string& mode, long long node);

// The browser is asked for a new view of address, the way a page's
// target=_blank link asks: through the view's create-view handler.
void AskForNewView(View& view, const std::string& address);

// kAskWaiting: the menu, list, calendar or dialog that waits, each in its
// own loop.
LRESULT ShowWhatWaits(View& view);
// After the right button's release, which a context menu waits for.
void RightButtonReleased(View& view);

}  // namespace devtools
