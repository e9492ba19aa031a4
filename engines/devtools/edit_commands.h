// The page's editing with the Windows clipboard: Chromium copies into a
// clipboard of its own, so the text of the user's copy or cut is taken from
// the page's report of it, and a paste inserts the Windows clipboard's
// text. Also the keys the view presses for its menu, and its zoom.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// Whether tick lies within the last ms milliseconds.
bool WithinLast(DWORD tick, DWORD ms);

// The user asked for a copy or a cut: the page's report of it that follows
// goes to the clipboard.
void ExpectCopy(View& view);
// The page reported a copy or cut of text: on the clipboard when the user
// asked for it just now, once.
void TakeCopiedText(View& view, const std::string& utf8);
// Text of the view's own (an address) straight onto the clipboard.
void CopyText(View& view, const std::string& utf8);
// The Windows clipboard's text inserted where the page's caret is.
void PasteFromClipboard(View& view);
// Ctrl and a letter key, down and up, as the keyboard gives them.
void PressControlChord(View& view, char letter);

// One zoom step larger (+1) or smaller (-1), or back to 100 % (0).
void ZoomView(View& view, int step);

}  // namespace devtools
