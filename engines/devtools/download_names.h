// The name a download is offered under in the Save dialog.
#pragma once

#include <string>

namespace devtools {

// A file name a page suggested, made safe to offer: no folder part, no
// character Windows refuses in a name, no control character, not only
// dots or spaces, at most 200 characters.
std::wstring SafeFileName(const std::wstring& suggested);

}  // namespace devtools
