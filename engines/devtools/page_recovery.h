// A user's navigation, Refresh and Stop take effect whatever the page's
// script does. Most of Chromium's navigation runs outside the page's
// renderer, but a renderer whose script never yields holds on to its
// document: a new one never replaces it, and once a navigation is under way
// Chromium no longer lets the page be ended. So a navigation first asks the
// renderer something only it can answer, and goes out with the answer; a
// renderer that has not answered within kHangCheckMs, while Chromium itself
// has, is ended (Page.crash, which Chromium carries out itself) and the
// navigation goes to the fresh renderer that follows, the page's history
// intact. Stop goes out at once; a renderer that does not answer then has
// its running script ended (Runtime.terminateExecution), the page stays. A
// Chromium that answers nothing at all (stopped, or busy) is waited for: its
// renderers are not to blame.
//
// A renderer that ends by itself (a crash, memory running out) shows so
// in the view's area until the user loads the page again.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

constexpr UINT_PTR kHangCheckTimer = 2;   // a timer of the view's window
constexpr DWORD kHangCheckMs = 500;

// On the browser's thread: carries out the user's action on the view's
// page, making the page first if it has none (Chromium ended under it).
void StartUserAction(View& view, const UserAction& action);

// Handlers of the view window's timer and messages.
void OnHangCheck(View& view);
void OnPageAnswered(View& view);
void OnPageCrashed(View& view);
// Chromium has gone: nothing waits for its answers any more.
void ForgetUserAction(View& view);

}  // namespace devtools
