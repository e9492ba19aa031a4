// Font specifications: fields split at a delimiter, the number at the start
// of a field, a whole "face,points,style" text, and the LOGFONTW made from
// what was read.
#include "fuzz/targets/fuzz_check.h"
#include "ui/support/font_spec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cwchar>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(delimiter, start)) != std::string::npos; start = at + delimiter.size())
        fields.push_back(text.substr(start, at - start));
    fields.push_back(text.substr(start));
    return fields;
}

std::string ReferenceNthField(const std::string& text, const std::string& delimiter, int n)
{
    if (delimiter.empty() || n < 1)
        return text;
    std::vector<std::string> fields = Split(text, delimiter);
    return static_cast<std::size_t>(n) <= fields.size() ? fields[n - 1] : text;
}

// Spaces, a sign and at most nine digits: a number read exactly.
bool ReadsExactly(const std::string& field, long long& value)
{
    std::size_t at = field.find_first_not_of(' ');
    if (at == std::string::npos)
        return false;
    bool negative = false;
    if (field[at] == '+' || field[at] == '-')
        negative = field[at++] == '-';
    std::size_t digits = 0;
    value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at, ++digits) {
        if (digits < 9)
            value = value * 10 + (field[at] - '0');
    }
    if (digits == 0 || digits > 9 || (at < field.size() && field[at] == '.'))
        return false;
    if (negative)
        value = -value;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int n = input.ConsumeIntegralInRange<int>(-1, 14);
    const std::string delimiter = input.ConsumeRandomLengthString(3);
    const int dpiX = input.ConsumeIntegralInRange<int>(-1, 2000);
    const int dpiY = input.ConsumeIntegralInRange<int>(-1, 2000);
    const std::string text = input.ConsumeRemainingBytesAsString();

    FUZZ_CHECK(NthField(text, delimiter, n) == ReferenceNthField(text, delimiter, n));

    long long exact = 0;
    const std::int32_t number = ReadSpecNumber(text);
    if (ReadsExactly(text, exact))
        FUZZ_CHECK(number == exact);

    const FontAttributes font = ParseFontSpec(text);
    FUZZ_CHECK(font.face == ReferenceNthField(text, ",", 1));
    FUZZ_CHECK(font.weight == ((font.style & 1) ? FW_BOLD : FW_NORMAL));
    FUZZ_CHECK(font.italic == ((font.style & 2) ? -1 : 0));

    // The face as UTF-16 units, one a byte, as far as the first NUL.
    std::wstring face;
    for (unsigned char byte : font.face) {
        if (byte == 0)
            break;
        face += static_cast<wchar_t>(byte);
    }
    const LOGFONTW logFont = MakePointLogFont(face.c_str(), font.points, font.weight, font.italic, font.underline,
                                              font.strikeout, 134, dpiX, dpiY);
    const std::size_t kept = std::min<std::size_t>(face.size(), kFaceNameUnits);
    FUZZ_CHECK(std::wcsncmp(logFont.lfFaceName, face.c_str(), kept) == 0);
    FUZZ_CHECK(logFont.lfFaceName[kept] == L'\0');
    FUZZ_CHECK(logFont.lfWeight == font.weight);
    FUZZ_CHECK(logFont.lfItalic == (font.italic ? 0xFF : 0));
    FUZZ_CHECK(logFont.lfCharSet == 134);
    // A font of a sensible size is asked for by its character height, the
    // points first put in horizontal terms on a display with pixels that
    // are not square.
    if (font.points >= 0 && font.points <= 10000 && dpiX > 0 && dpiY > 0) {
        const int scaled = static_cast<int>(static_cast<long long>(font.points) * dpiX / dpiY);
        FUZZ_CHECK(logFont.lfHeight == -MulDiv(scaled, dpiY, 72));
        FUZZ_CHECK(logFont.lfHeight <= 0);
    }
    return 0;
}
