// Text between a page and the Windows clipboard: the clipboard holds UTF-16
// with CR LF line ends, a page UTF-8 with LF alone.
#pragma once

#include <string>

namespace devtools {

// UTF-16 of UTF-8 text; bytes that are no UTF-8 become U+FFFD.
std::u16string Utf16FromUtf8(const std::string& utf8);

// UTF-8 from the page to clipboard text: each line end (LF, CR LF or a
// lone CR) becomes CR LF; bytes that are no UTF-8 become U+FFFD.
std::u16string ClipboardTextFromPage(const std::string& utf8);

// Clipboard text to UTF-8 for the page, cut at the first NUL (where the
// clipboard's text ends); line ends become LF.
std::string PageTextFromClipboard(const std::u16string& text);

}  // namespace devtools
