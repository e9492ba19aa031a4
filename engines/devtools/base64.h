// Base64 as DevTools uses it: screencast frames arrive encoded, and the
// WebSocket key goes out encoded.
#pragma once

#include <string>

namespace devtools {

std::string Base64Encode(const std::string& bytes);
// False on a character outside the alphabet or a length that cannot be.
bool Base64Decode(const std::string& text, std::string& bytes);

}  // namespace devtools
