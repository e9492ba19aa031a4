// How much of a page's title the engine hands on: as much as Chromium
// shows of a title in its own tabs. A page may set a title of any length;
// one of many megabytes would otherwise go whole into captions and tab
// items, and a window caption that long ends the process under X.
#pragma once

#include <cstddef>
#include <string>

namespace devtools {

// Counted in UTF-16 code units, as a page counts a string's length.
constexpr std::size_t kTitleLimit = 4096;

// The first kTitleLimit UTF-16 units of a UTF-8 title, never half of a
// character: a character that would not fit whole is left out. Bytes that
// are not well-formed UTF-8 count one unit each and are kept as they are.
std::string TitleWithinLimit(const std::string& title);

}  // namespace devtools
