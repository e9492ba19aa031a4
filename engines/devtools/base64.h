// Base64 as DevTools uses it: screencast frames arrive encoded. Encoding is
// the tests' way to check decoding.
#pragma once

#include <string>

namespace devtools {

std::string Base64Encode(const std::string& bytes);
// False on a character outside the alphabet or a length that cannot be.
bool Base64Decode(const std::string& text, std::string& bytes);
// The same in text's own memory, which holds the bytes when true and is no
// longer the text when false.
bool Base64DecodeInPlace(std::string& text);

}  // namespace devtools
