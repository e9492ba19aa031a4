// A colour field's value ("#rrggbb", as HTML keeps it) and a Windows RGB
// colour, both ways.
#pragma once

#include <cstdint>
#include <string>

namespace devtools {

// The red, green and blue bytes of "#rrggbb" (either case) as 0x00bbggrr,
// Windows' order; false for any other text.
bool ColorFromFieldValue(const std::string& value, std::uint32_t& rgb);
// "#rrggbb" in lower case, as a colour field reports its value.
std::string FieldValueOfColor(std::uint32_t rgb);

}  // namespace devtools
