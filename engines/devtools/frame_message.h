// A screencast frame's message, read without the JSON reader walking its
// picture. The picture's Base64 text is nearly all of the message, 800 KB
// for a page filling a screen of 1920 x 1080, and the JSON reader takes it
// a character at a time: 4.3 ms a frame on the reader's thread, before the
// frame can be decoded. Chromium writes the picture first, so it is set
// aside and only the rest is read.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace devtools {

// When text is a screencast frame's message as Chromium writes it, true
// and message is what reading the whole text gives; the picture's text is
// then moved out of text, which is left empty. False for any other text,
// and for a frame's message in any other form, with text as it was: the
// caller reads those whole.
bool ReadFrameMessage(std::string& text, nlohmann::json& message);

}  // namespace devtools
