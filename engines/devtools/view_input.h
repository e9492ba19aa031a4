// What the user does in a view's window, passed on to its page: the mouse,
// the keys, typed characters and the input method's compositions. Points
// go in the page's CSS pixels at the view's scale.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// The handlers of the view window's input messages; each answers what its
// message's window procedure returns.
LRESULT OnMouseMove(View& view, WPARAM keys, LPARAM position);
// Any of the three buttons pressed or released.
LRESULT OnMouseButton(View& view, UINT message, WPARAM keys, LPARAM position);
LRESULT OnMouseWheel(View& view, WPARAM wParam, LPARAM lParam);
LRESULT OnKey(View& view, bool pressed, WPARAM virtualKey);
// A key with Alt held (Alt+Down opens a drop-down): the page hears it, and
// the system's own handling (Alt+F4) still follows.
LRESULT OnSystemKey(View& view, UINT message, WPARAM virtualKey, LPARAM lParam);
// A UTF-16 unit typed (WM_CHAR) or from the input method (WM_IME_CHAR).
LRESULT OnCharacter(View& view, WPARAM unit, bool fromInputMethod);
LRESULT OnImeSetContext(View& view, WPARAM wParam, LPARAM lParam);
LRESULT OnImeStartComposition(View& view, WPARAM wParam, LPARAM lParam);
// The input method's composition and candidate windows at the page's caret.
void PlaceInputMethodWindows(View& view);
LRESULT OnImeComposition(View& view, WPARAM wParam, LPARAM lParam);
LRESULT OnImeEndComposition(View& view, WPARAM wParam, LPARAM lParam);

}  // namespace devtools
