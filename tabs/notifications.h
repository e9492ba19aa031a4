// What the engine tells the browser about its views. The engine calls these
// on the browser's thread while messages are dispatched.
#pragma once

#include "engine/wke_api.h"

extern "C" {

// Stores the page's title, shows it cut in the tab and, for the current
// tab, whole in the window caption.
void __cdecl HandleWKETitleChange(WebView view, std::uint32_t param, EngineString title);

// Stores the view's new address (asked of the engine) and, for the current
// tab, shows it in the address box.
void __cdecl HandleWKEURLChange(WebView view, std::uint32_t param);

// Opens the address a page asked a new window for in a tab of its own and
// answers 0: the engine makes no window of its own.
WebView __cdecl HandleWKECreateView(WebView view, std::uint32_t param, std::uint32_t navigationType,
                                    EngineString url);

}  // extern "C"
