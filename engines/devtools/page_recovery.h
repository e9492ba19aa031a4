// A user's navigation, Refresh and Stop take effect whatever the page's
// script does. Most of Chromium's navigation runs outside the page's
// renderer, but a renderer whose script never yields holds on to its
// document: a new one never replaces it. So each of these actions is
// followed by a check that the renderer answers; one that does not within
// kHangCheckMs is ended (Page.crash, which Chromium carries out itself) and
// the action done again on a fresh renderer, the page's history intact.
// Stop ends the running script instead (Runtime.terminateExecution): the
// page stays, its loading ends.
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

// Handlers of the view window's timer and crash message.
void OnHangCheck(View& view);
void OnPageCrashed(View& view);

}  // namespace devtools
