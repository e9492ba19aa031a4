// What counts as the user's own hand in a page: a mouse button or a key
// pressed in its view, for as long afterwards as Chromium counts a page's
// activation from a click (five seconds).
#pragma once

#include <windows.h>

namespace devtools {

constexpr DWORD kUserActivationMs = 5000;

// Whether the view window's message is the user pressing a button or a
// key (a modifier or Escape alone is not).
bool IsActivatingInput(UINT message, WPARAM wParam);
// Whether input at activatedAt (if ever) still counts at now.
bool StillActivated(bool ever, DWORD activatedAt, DWORD now);

}  // namespace devtools
