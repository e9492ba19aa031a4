#include "engines/devtools/base64.h"

#include <cstdint>

namespace devtools {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six bits a character; every character outside the alphabet has the top
// two bits set, so that a whole group is checked with one test.
constexpr std::uint8_t kNotInAlphabet = 0xC0;

struct DecodingTable {
    std::uint8_t values[256];

    constexpr DecodingTable() : values()
    {
        for (std::uint8_t& value : values)
            value = kNotInAlphabet;
        for (int index = 0; index < 64; ++index)
            values[static_cast<unsigned char>(kAlphabet[index])] = static_cast<std::uint8_t>(index);
    }
};

constexpr DecodingTable kDecoding;

std::uint32_t ValueOf(char c) { return kDecoding.values[static_cast<unsigned char>(c)]; }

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

// A frame's text is up to a megabyte: every group but the last is decoded
// without a branch on its characters. Each group's bytes go where its
// characters were or before, once they are read.
bool Base64DecodeInPlace(std::string& text)
{
    if (text.size() % 4 != 0)
        return false;
    if (text.empty())
        return true;
    const std::size_t groups = text.size() / 4;
    const char* in = text.data();
    char* out = &text[0];
    std::uint32_t seen = 0;
    for (std::size_t group = 0; group + 1 < groups; ++group, in += 4, out += 3) {
        const std::uint32_t a = ValueOf(in[0]), b = ValueOf(in[1]), c = ValueOf(in[2]), d = ValueOf(in[3]);
        seen |= a | b | c | d;
        const std::uint32_t bits = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<char>(bits >> 16);
        out[1] = static_cast<char>(bits >> 8);
        out[2] = static_cast<char>(bits);
    }
    // The last group may end in one or two '='.
    const int padding = in[3] != '=' ? 0 : in[2] != '=' ? 1 : 2;
    const std::uint32_t a = ValueOf(in[0]), b = ValueOf(in[1]);
    const std::uint32_t c = padding == 2 ? 0 : ValueOf(in[2]), d = padding >= 1 ? 0 : ValueOf(in[3]);
    seen |= a | b | c | d;
    if (seen & kNotInAlphabet)
        return false;
    const std::uint32_t bits = a << 18 | b << 12 | c << 6 | d;
    out[0] = static_cast<char>(bits >> 16);
    out[1] = static_cast<char>(bits >> 8);
    out[2] = static_cast<char>(bits);
    text.resize(groups * 3 - padding);
    return true;
}

bool Base64Decode(const std::string& text, std::string& bytes)
{
    bytes = text;
    if (Base64DecodeInPlace(bytes))
        return true;
    bytes.clear();
    return false;
}

}  // namespace devtools
