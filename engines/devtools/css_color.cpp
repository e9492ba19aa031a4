/*
 * Translates between "#rrggbb" and a packed number, one colour part per loop round. Part 0 is red
 * and sits in the lowest byte, so the text's order is the reverse of the number's hex digits.
 */
#include "engines/devtools/css_color.h"

namespace devtools {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ColorFromFieldValue(const std::string& value, std::uint32_t& rgb)
{
    if (value.size() != 7 || value[0] != '#')
        return false;
    std::uint32_t bytes[3];
    for (int part = 0; part < 3; ++part) {
        const int high = HexDigit(value[1 + 2 * part]);
        const int low = HexDigit(value[2 + 2 * part]);
        // rgb is written only after all six digits have passed, so a refused text leaves it
        // unchanged.
        if (high < 0 || low < 0)
            return false;
        bytes[part] = static_cast<std::uint32_t>(high * 16 + low);
    }
    // "#ff8000" gives the bytes FF, 80 and 00, and so 0x000080FF.
    rgb = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
    return true;
}

std::string FieldValueOfColor(std::uint32_t rgb)
{
    static const char kHex[] = "0123456789abcdef";
    std::string value = "#";
    for (int part = 0; part < 3; ++part) {
        // Bits above the lowest 24 are ignored.
        const std::uint32_t byte = (rgb >> (8 * part)) & 0xFF;
        value.push_back(kHex[byte >> 4]);
        value.push_back(kHex[byte & 0x0F]);
    }
    return value;
}

}  // namespace devtools
