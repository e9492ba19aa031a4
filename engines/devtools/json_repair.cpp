#include "engines/devtools/json_repair.h"

#include <cstddef>
#include <cstdint>

namespace devtools {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";   // U+FFFD in UTF-8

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

// The code unit of a "\uXXXX" at text[at], or -1 when there is none.
long EscapedUnit(const std::string& text, std::size_t at)
{
    // The size is checked first, so a position beyond the end, as at + 6 can be when the caller
    // looks for a second half, reads nothing and gives -1.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    long unit = 0;
    for (std::size_t digit = at + 2; digit < at + 6; ++digit) {
        const int value = HexDigit(text[digit]);
        if (value < 0)
            return -1;
        unit = unit * 16 + value;
    }
    return unit;
}

bool IsHighSurrogate(long unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(long unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at)
{
    // char may be signed, so bytes are compared as unsigned values.
    const auto byte = [&](std::size_t index) { return static_cast<std::uint8_t>(text[index]); };
    const std::uint8_t lead = byte(at);
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;   // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;   // no overlong forms
        if (lead == 0xED)
            high = 0x9F;   // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;   // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The length test must come first: a sequence cut off by the end of the text gives 0 before
    // its second byte is read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t next = at + 2; next < at + length; ++next) {
        if (byte(next) < 0x80 || byte(next) > 0xBF)
            return 0;
    }
    return length;
}

}  // namespace

std::string WellFormedJson(const std::string& text)
{
    std::string mended;
    mended.reserve(text.size());
    bool inString = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        const auto byte = static_cast<std::uint8_t>(c);
        if (!inString) {
            if (c == '"')
                inString = true;
            mended += c;
            ++at;
        } else if (c == '"') {
            inString = false;
            mended += c;
            ++at;
        } else if (c == '\\') {
            const long unit = EscapedUnit(text, at);
            // -1, for no escape, lies in neither surrogate range and falls through to the plain
            // cases.
            if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedUnit(text, at + 6))) {
                mended.append(text, at, 12);
                at += 12;
            } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
                mended += "\\ufffd";
                at += 6;
            } else if (at + 1 < text.size()) {
                // Any other escape, right or wrong, is the reader's to judge.
                mended.append(text, at, 2);
                at += 2;
            } else {
                mended += c;
                ++at;
            }
        } else if (byte < 0x20) {
            mended += "\\ufffd";
            ++at;
        } else if (byte < 0x80) {
            mended += c;
            ++at;
        } else if (const std::size_t length = Utf8SequenceLength(text, at)) {
            mended.append(text, at, length);
            at += length;
        } else {
            mended += kReplacement;
            // Only one byte is passed over: E2 82 before an A becomes two replacements, and the A
            // is kept.
            ++at;
        }
    }
    return mended;
}

}  // namespace devtools
