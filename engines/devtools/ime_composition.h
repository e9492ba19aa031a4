// What the input method's strings become on their way to the page: the text
// being composed is shown in the page as a composition, with the caret
// where the input method has it, until a result string commits it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace devtools {

// UTF-8 of UTF-16 text; a surrogate without its other half becomes U+FFFD,
// one unit for one, so offsets into the text stay where they were.
std::string Utf8FromUtf16(const std::u16string& units);

// The parameters of Input.imeSetComposition for the composition string
// units with the caret at cursor (in UTF-16 units; outside the text, as when
// the input method gives none, it is the end). Empty text ends the
// composition without committing it.
nlohmann::json ImeCompositionParams(const std::u16string& units, long cursor);

}  // namespace devtools
