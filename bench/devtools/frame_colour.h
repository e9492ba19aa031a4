// The colour in the middle of a screencast frame as DevTools sends it
// (Base64 of a JPEG or PNG image), for Chromium alone to tell which page a
// frame shows. Decoded off the path being timed.
#pragma once

#include <windows.h>

#include <string>

bool FrameCentreColour(const std::string& base64, COLORREF& colour);
