/*
 * Turns a font description into a GDI font. CreateFontFromSpec has the string parsed into
 * attributes, converts the face name to UTF-16 and passes both to CreatePointFont, which reads the
 * screen's DPI and lets MakePointLogFont do the arithmetic. Parsing reports no errors: a number
 * that cannot be read becomes 0, and the font is still requested.
 */
#include "ui/support/font_spec.h"

#include "ui/support/guards.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t kStyleBold = 1;
constexpr std::int32_t kStyleItalic = 2;
constexpr std::int32_t kStyleUnderline = 4;
constexpr std::int32_t kStyleStrikeout = 8;
constexpr int kPointsPerInch = 72;

// The -1 of a set flag later becomes 0xFF in LowByte, which GDI takes as on.
std::int32_t Flag(std::int32_t style, std::int32_t bit) { return (style & bit) ? -1 : 0; }

// 10.5 gives 10 and 11.5 gives 12. The limits are tested before the cast, since converting a
// double outside the range of the integer is undefined.
std::int32_t RoundToInt32(double value)
{
    double rounded = std::nearbyint(value);   // halves to even in the default rounding mode
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<std::int32_t>(rounded);
}

BYTE LowByte(std::int32_t value) { return static_cast<BYTE>(value & 0xFF); }


std::wstring FromSystemCodePage(const std::string& text)
{
    // The first call only measures, the second fills. With an explicit length no terminator is
    // counted or written; an empty text measures 0 and returns here.
    int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (units <= 0)
        return std::wstring();
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    return wide;
}

}  // namespace

// Each pass moves start to the next field and pos past its delimiter. For "Arial,9,1" and n = 2
// the second pass has start 6 and pos 8, so the field is 8 - 1 - 6 = 1 character long: "9".
std::string NthField(const std::string& text, const std::string& delimiter, int n)
{
    if (delimiter.empty() || n < 1)
        return text;
    std::size_t start = 0;
    std::size_t pos = 0;
    int count = 0;
    bool found = false;
    do {
        start = pos;
        std::size_t at = text.find(delimiter, start);
        found = at != std::string::npos;
        if (found) {
            ++count;
            pos = at + delimiter.size();
        }
    } while (found && count != n);

    if (found)
        return text.substr(start, pos - delimiter.size() - start);
    // The last field has no delimiter after it: for n = 3 in "Arial,9,1" the search fails with
    // count 2, and the rest from start is the field.
    if (count == n - 1)
        return text.substr(start);
    return text;
}

// Reads by hand, so the decimal point is a full stop under every locale. "-12.5pt" gives -12: the
// sign is applied before rounding, and the letters end the number.
std::int32_t ReadSpecNumber(const std::string& field)
{
    std::size_t at = field.find_first_not_of(' ');
    if (at == std::string::npos)
        return 0;
    double sign = 1.0;
    if (field[at] == '+' || field[at] == '-') {
        sign = field[at] == '-' ? -1.0 : 1.0;
        ++at;
    }
    double value = 0.0;
    bool digits = false;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
        value = value * 10.0 + (field[at] - '0');
        digits = true;
    }
    if (at < field.size() && field[at] == '.') {
        double scale = 0.1;
        for (++at; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at, scale /= 10.0) {
            value += (field[at] - '0') * scale;
            digits = true;
        }
    }
    return digits ? RoundToInt32(sign * value) : 0;
}

// Face, points and style are the first three fields; any further fields
// are not read. No font description of this program has more than three.
FontAttributes ParseFontSpec(const std::string& spec)
{
    // A description of just "Arial" gives the whole text for fields 2 and 3 as well; it does not
    // begin with a number, so points and style become 0. Bold is expressed as a weight, the other
    // styles as flags: style 5 is bold (1) and underlined (4).
    FontAttributes font;
    font.face = NthField(spec, ",", 1);
    font.points = ReadSpecNumber(NthField(spec, ",", 2));
    font.style = ReadSpecNumber(NthField(spec, ",", 3));
    font.weight = (font.style & kStyleBold) ? FW_BOLD : FW_NORMAL;
    font.italic = Flag(font.style, kStyleItalic);
    font.underline = Flag(font.style, kStyleUnderline);
    font.strikeout = Flag(font.style, kStyleStrikeout);
    return font;
}

LOGFONTW MakePointLogFont(const wchar_t* face, std::int32_t points, std::int32_t weight, std::int32_t italic,
                          std::int32_t underline, std::int32_t strikeout, std::int32_t charset, int dpiX,
                          int dpiY)
{
    // A display whose pixels are not square gets the size in its
    // horizontal terms. A device reporting no vertical DPI is left alone
    // rather than divided by.
    if (dpiX > 0 && dpiY > 0)
        points = static_cast<std::int32_t>(static_cast<long long>(points) * dpiX / dpiY);

    LOGFONTW font = {};
    // MulDiv may answer INT_MIN, which has no negative.
    int height = MulDiv(points, dpiY, kPointsPerInch);
    // A negative height asks GDI for the character height, without internal leading, as point
    // sizes mean it: 12 points at 96 DPI are 12 * 96 / 72 = 16, stored as -16. A height of 0 lets
    // GDI use its default.
    font.lfHeight = height == INT_MIN ? INT_MAX : -height;
    font.lfWeight = weight;
    font.lfItalic = LowByte(italic);
    font.lfUnderline = LowByte(underline);
    font.lfStrikeOut = LowByte(strikeout);
    font.lfCharSet = LowByte(charset);
    font.lfOutPrecision = OUT_TT_PRECIS;
    // A longer name is cut to 31 units, leaving the last of the 32 for the terminator. Without a
    // face the name stays empty and GDI chooses by the other attributes.
    if (face) {
        std::size_t units = std::min(std::wcslen(face), kFaceNameUnits);
        std::copy(face, face + units, font.lfFaceName);
        font.lfFaceName[units] = L'\0';
    }
    return font;
}

HFONT CreatePointFont(const wchar_t* face, std::int32_t points, std::int32_t weight, std::int32_t italic,
                      std::int32_t underline, std::int32_t strikeout, std::int32_t charset)
{
    LOGFONTW font;
    {
        // The block ends the screen context's life before the font is made; the LOGFONTW keeps
        // nothing of it.
        WindowDC screen;
        font = MakePointLogFont(face, points, weight, italic, underline, strikeout, charset,
                                screen.Caps(LOGPIXELSX), screen.Caps(LOGPIXELSY));
    }
    return CreateFontIndirectW(&font);
}

HFONT CreateFontFromSpec(const std::string& spec)
{
    FontAttributes font = ParseFontSpec(spec);
    std::wstring face = FromSystemCodePage(font.face);
    return CreatePointFont(face.empty() ? nullptr : face.c_str(), font.points, font.weight, font.italic,
                           font.underline, font.strikeout, DEFAULT_CHARSET);
}
