/*
 * Converts text between UTF-8 and UTF-16. Both conversions from UTF-8 run through Utf16Of, which
 * takes one code point at a time from NextCodePoint and treats line ends as its flag says. The way
 * back cuts the text and turns its line ends into LF while it is still UTF-16, then leaves the
 * encoding to Utf8FromUtf16.
 */
#include "engines/devtools/clipboard_text.h"

#include "engines/devtools/ime_composition.h"

#include <cstdint>

namespace devtools {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The code point starting at index, or U+FFFD for a malformed sequence;
// index moves past what was read.
std::uint32_t NextCodePoint(const std::string& utf8, std::size_t& index)
{
    // The caller must ensure index is inside the text. At least this byte is consumed even when it
    // is malformed, so a loop over the text always ends.
    const unsigned char lead = static_cast<unsigned char>(utf8[index++]);
    if (lead < 0x80)
        return lead;
    int following;
    std::uint32_t point;
    // The smallest code point that needs this many bytes. A lower result is an overlong form: C0
    // 80 decodes to 0, below 0x80, and is refused.
    std::uint32_t least;
    if ((lead & 0xE0) == 0xC0) {
        following = 1, point = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        following = 2, point = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        following = 3, point = lead & 0x07, least = 0x10000;
    } else {
        return kReplacement;
    }
    for (int count = 0; count < following; ++count) {
        // The byte that breaks the sequence is not consumed but read next as a lead: E4 41 gives
        // U+FFFD and then 'A'.
        if (index >= utf8.size() || (static_cast<unsigned char>(utf8[index]) & 0xC0) != 0x80)
            return kReplacement;
        point = (point << 6) | (static_cast<unsigned char>(utf8[index++]) & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return kReplacement;
    return point;
}

}  // namespace

namespace {

std::u16string Utf16Of(const std::string& utf8, bool windowsLineEnds)
{
    std::u16string text;
    text.reserve(utf8.size());
    std::size_t index = 0;
    while (index < utf8.size()) {
        const std::uint32_t point = NextCodePoint(utf8, index);
        if (windowsLineEnds && (point == '\r' || point == '\n')) {
            // Takes CR LF as one line end; otherwise its LF would add a second.
            if (point == '\r' && index < utf8.size() && utf8[index] == '\n')
                ++index;
            text += u"\r\n";
        } else if (point >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D and its low ten,
            // 0x200, give 0xDE00.
            text.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(point));
        }
    }
    return text;
}

}  // namespace

std::u16string Utf16FromUtf8(const std::string& utf8)
{
    return Utf16Of(utf8, false);
}

std::u16string ClipboardTextFromPage(const std::string& utf8)
{
    return Utf16Of(utf8, true);
}

std::string PageTextFromClipboard(const std::u16string& text)
{
    std::u16string lines;
    lines.reserve(text.size());
    for (std::size_t index = 0; index < text.size() && text[index] != u'\0'; ++index) {
        if (text[index] == u'\r') {
            if (index + 1 < text.size() && text[index + 1] == u'\n')
                ++index;
            lines.push_back(u'\n');
        } else {
            lines.push_back(text[index]);
        }
    }
    return Utf8FromUtf16(lines);
}

}  // namespace devtools
