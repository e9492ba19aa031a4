// The Windows clipboard's text, for the view's copy, cut and paste.
#pragma once

#include <windows.h>

#include <string>

namespace devtools {

// Puts text on the clipboard as CF_UNICODETEXT, owned by owner; false when
// the clipboard could not be had.
bool WriteClipboardText(HWND owner, const std::u16string& text);
// The clipboard's text; false when it holds none or could not be had.
bool ReadClipboardText(HWND owner, std::u16string& text);
bool ClipboardHasText();

}  // namespace devtools
