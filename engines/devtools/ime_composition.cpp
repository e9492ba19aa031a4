#include "engines/devtools/ime_composition.h"

#include <cstdint>

namespace devtools {

namespace {

void AppendUtf8(std::uint32_t point, std::string& text)
{
    if (point < 0x80) {
        text.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (point >> 6)));
        text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (point >> 12)));
        text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (point >> 18)));
        text.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

bool IsHighHalf(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowHalf(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string Utf8FromUtf16(const std::u16string& units)
{
    const std::uint32_t kReplacement = 0xFFFD;
    std::string text;
    for (std::size_t index = 0; index < units.size(); ++index) {
        const char16_t unit = units[index];
        if (IsHighHalf(unit) && index + 1 < units.size() && IsLowHalf(units[index + 1])) {
            AppendUtf8(0x10000 + ((std::uint32_t(unit) - 0xD800) << 10) + (units[index + 1] - 0xDC00), text);
            ++index;
        } else if (IsHighHalf(unit) || IsLowHalf(unit)) {
            AppendUtf8(kReplacement, text);
        } else {
            AppendUtf8(unit, text);
        }
    }
    return text;
}

nlohmann::json ImeCompositionParams(const std::u16string& units, long cursor)
{
    const long length = static_cast<long>(units.size());
    const long caret = cursor < 0 || cursor > length ? length : cursor;
    return {{"text", Utf8FromUtf16(units)}, {"selectionStart", caret}, {"selectionEnd", caret}};
}

}  // namespace devtools
