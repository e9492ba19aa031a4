/*
 * Walks the UTF-16 units once, joining surrogate pairs and replacing lone halves, then wraps the
 * UTF-8 in a JSON object whose selection is a bare caret.
 */
#include "engines/devtools/ime_composition.h"

#include "engines/devtools/page_input.h"

#include <cstdint>

namespace devtools {

namespace {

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
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of index skips
            // the low half used here.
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
    // Bounded by the UTF-16 length, not by the byte count of the UTF-8 text.
    const long caret = cursor < 0 || cursor > length ? length : cursor;
    return {{"text", Utf8FromUtf16(units)}, {"selectionStart", caret}, {"selectionEnd", caret}};
}

}  // namespace devtools
