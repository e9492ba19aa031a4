// Chromium's messages carry a page's text as it is, and a page's text may
// be ill-formed: a lone surrogate goes out as "\ud800", which a strict JSON
// reader refuses along with the whole message. Such text is mended here so
// the message is read with U+FFFD where the text was broken.
#pragma once

#include <string>

namespace devtools {

// text with every string in it well formed: a \u escape of a surrogate
// without its partner, a byte that is not part of well-formed UTF-8, and a
// raw control character each become U+FFFD. Everything else, the JSON's
// structure included, is kept byte for byte; text that is not JSON at all
// stays not JSON.
std::string WellFormedJson(const std::string& text);

}  // namespace devtools
