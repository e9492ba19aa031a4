#include "engines/devtools/title_limit.h"

#include <cstdint>

namespace devtools {

namespace {

// Bytes of the UTF-8 character led by lead, and the UTF-16 units it takes.
void CharacterSize(std::uint8_t lead, std::size_t& bytes, std::size_t& units)
{
    units = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
        bytes = 4;
        units = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        bytes = 3;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        bytes = 2;
    } else {
        bytes = 1;
    }
}

}  // namespace

std::string TitleWithinLimit(const std::string& title)
{
    std::size_t at = 0;
    std::size_t units = 0;
    while (at < title.size()) {
        std::size_t bytes = 0, characterUnits = 0;
        CharacterSize(static_cast<std::uint8_t>(title[at]), bytes, characterUnits);
        // A sequence cut short by the end is counted as the bytes left.
        if (at + bytes > title.size())
            bytes = title.size() - at;
        if (units + characterUnits > kTitleLimit)
            return title.substr(0, at);
        units += characterUnits;
        at += bytes;
    }
    return title;
}

}  // namespace devtools
