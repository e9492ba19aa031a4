// What the user does in a view's window, passed on to its page: the mouse,
// the keys, typed characters and the input method's compositions. Points
// go in the page's CSS pixels at the view's scale.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

void OnMouseMove(View& view, WPARAM keys, LPARAM position);
// Any of the three buttons pressed or released.
void OnMouseButton(View& view, UINT message, WPARAM keys, LPARAM position);
void OnMouseWheel(View& view, WPARAM wParam, LPARAM lParam);
void OnKey(View& view, bool pressed, WPARAM virtualKey);
void OnCharacter(View& view, WPARAM unit, bool fromInputMethod);
LRESULT OnImeComposition(View& view, WPARAM wParam, LPARAM lParam);
LRESULT OnImeEndComposition(View& view, WPARAM wParam, LPARAM lParam);

}  // namespace devtools
