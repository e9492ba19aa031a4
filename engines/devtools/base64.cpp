/*
 * Converts between bytes and Base64 text by way of a 24-bit group, three bytes on one side and
 * four 6-bit characters on the other, the first in the highest bits.
 */
#include "engines/devtools/base64.h"

#include <cstdint>

namespace devtools {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(const std::string& bytes)
{
    std::string text;
    // Rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t index = 0; index < bytes.size(); index += 3) {
        // Through uint8_t, since a negative char would spread its sign over the whole group.
        std::uint32_t group = std::uint8_t(bytes[index]) << 16;
        if (index + 1 < bytes.size()) group |= std::uint8_t(bytes[index + 1]) << 8;
        if (index + 2 < bytes.size()) group |= std::uint8_t(bytes[index + 2]);
        text.push_back(kAlphabet[(group >> 18) & 63]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        text.push_back(index + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=');
        text.push_back(index + 2 < bytes.size() ? kAlphabet[group & 63] : '=');
    }
    return text;
}

// The two arguments must be different strings, as bytes is emptied before text is read. Empty text
// succeeds with no bytes; after false, bytes may still hold the groups before the bad one.
bool Base64Decode(const std::string& text, std::string& bytes)
{
    bytes.clear();
    if (text.size() % 4 != 0)
        return false;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t index = 0; index < text.size(); index += 4) {
        const bool last = index + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (int offset = 0; offset < 4; ++offset) {
            char c = text[index + offset];
            int value = ValueOf(c);
            // Padding counts as zero bits and may stand only in the last two places, with nothing
            // but padding after it: "TQ==" gives the group 0x4D0000, so the one byte "M".
            if (c == '=' && last && offset >= 2) {
                ++padding;
                value = 0;
            } else if (value < 0 || padding > 0) {
                return false;
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<char>(group >> 16));
        if (padding < 2) bytes.push_back(static_cast<char>(group >> 8));
        if (padding < 1) bytes.push_back(static_cast<char>(group));
    }
    return true;
}

}  // namespace devtools
