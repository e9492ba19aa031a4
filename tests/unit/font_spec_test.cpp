/*
 * Checks how a font description such as "Arial,10,1" becomes a Windows font, one stage at a time.
 * The text is split into fields, the fields are read as numbers, the numbers become attributes,
 * and the attributes fill a LOGFONTW. The last two tests run the whole path, create real fonts and
 * read them back through GDI. The early stages are tables of input and result that need no window
 * or device; the GBK names need a process whose ANSI code page is 936.
 */
#include <gtest/gtest.h>

#include "ui/support/font_spec.h"
#include "ui/support/guards.h"

#include <windows.h>

#include <string>

namespace {

// Both spellings hold the same four characters in the same order, two GBK bytes against one UTF-16
// unit each. The long-face check at the end indexes them side by side, so they must change
// together.
const std::string kYaHeiGbk = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";   // 微软雅黑
const wchar_t kYaHeiWide[] = L"\x5FAE\x8F6F\x96C5\x9ED1";

// Fields count from 1. In "a;;;b" the first ";;" is found at offset 1 and the search goes on from
// offset 3, so field 2 is ";b". Too few delimiters give back the whole text, not an empty field,
// and the parser's results further down depend on that.
TEST(FontSpecFields, FieldNOrTheRestOrTheWholeText)
{
    const struct {
        const char* text;
        const char* delimiter;
        int n;
        const char* field;
    } cases[] = {
        {"a,b,c", ",", 1, "a"},
        {"a,b,c", ",", 2, "b"},
        {"a,b,c", ",", 3, "c"},            // exactly n-1 delimiters: the rest after the last
        {"a,b,c", ",", 4, "a,b,c"},        // too few delimiters: the whole text
        {"a,b,c", ",", 9, "a,b,c"},
        {"a,b,c,d", ",", 3, "c"},          // followed by a delimiter
        {"a,b,", ",", 3, ""},              // the empty rest
        {"a,,c", ",", 2, ""},
        {",9,0", ",", 1, ""},
        {"abc", ",", 1, "abc"},            // no delimiter: field 1 is the rest
        {"abc", ",", 2, "abc"},
        {"Arial,12", ",", 3, "Arial,12"},
        {"", ",", 1, ""},
        {"", ",", 2, ""},
        {"a::b::c", "::", 2, "b"},         // a delimiter of two bytes
        {"a::b::c", "::", 3, "c"},
        {"a::b", "::", 3, "a::b"},
        {"a;;;b", ";;", 2, ";b"},          // the search resumes after the delimiter found
        {"a:b", "::", 1, "a:b"},
    };
    for (const auto& split : cases)
        EXPECT_EQ(NthField(split.text, split.delimiter, split.n), split.field)
            << '"' << split.text << "\" field " << split.n << " at \"" << split.delimiter << '"';
}

// Reading skips leading spaces and stops at the first character that cannot belong to the number;
// with no number at the start the result is 0. Exact halves go to the even neighbour, so 8.5 gives
// 8 and 9.5 gives 10, and the same holds below zero: -2.5 gives -2.
TEST(FontSpecFields, NumbersReadFromTheStartRoundHalvesToEven)
{
    const struct {
        const char* field;
        std::int32_t value;
    } cases[] = {
        {"9", 9},        {"  12", 12},    {"12abc", 12},  {"9,0", 9},     {"12 ", 12},
        {"", 0},         {"   ", 0},      {"abc", 0},     {"x9", 0},      {"-", 0},
        {".", 0},        {"9.5", 10},     {"8.5", 8},     {"10.5", 10},   {"11.5", 12},
        {"0.5", 0},      {".5", 0},       {"1.5", 2},     {"7.49", 7},    {"7.51", 8},
        {"-3", -3},      {"+4", 4},       {"-2.5", -2},   {" -9.5pt", -10}, {"007", 7},
    };
    for (const auto& number : cases)
        EXPECT_EQ(ReadSpecNumber(number.field), number.value) << '"' << number.field << '"';
}

// The style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 strikeout. For "12" there is no
// comma, so the whole text serves as each field, and style 12 = 4 + 8 turns on underline and
// strikeout. For "Arial,12" the missing third field is again the whole text, which starts with no
// number and so reads as style 0.
TEST(FontSpecParsing, FaceSizeAndStyleFields)
{
    const std::string longFace(40, 'F');
    const struct {
        const char* name;
        std::string spec;
        // A flag that is on is -1, not 1; bold has no flag of its own and shows in the weight.
        FontAttributes expected;   // face, points, style, weight, italic, underline, strikeout
    } cases[] = {
        {"the program's font", kYaHeiGbk + ",9,0", {kYaHeiGbk, 9, 0, FW_NORMAL, 0, 0, 0}},
        {"one field serves as face, size and style", "12", {"12", 12, 12, FW_NORMAL, 0, -1, -1}},
        {"no style field reads the whole text", "Arial,12", {"Arial", 12, 0, FW_NORMAL, 0, 0, 0}},
        {"bold", "Arial,10,1", {"Arial", 10, 1, FW_BOLD, 0, 0, 0}},
        {"italic and underline", "Arial,10,6", {"Arial", 10, 6, FW_NORMAL, -1, -1, 0}},
        {"strikeout", "Arial,10,8", {"Arial", 10, 8, FW_NORMAL, 0, 0, -1}},
        {"all four", "Arial,10,15", {"Arial", 10, 15, FW_BOLD, -1, -1, -1}},
        {"a bit beyond the four", "Arial,10,16", {"Arial", 10, 16, FW_NORMAL, 0, 0, 0}},
        {"size half up to even", "Arial,9.5,0", {"Arial", 10, 0, FW_NORMAL, 0, 0, 0}},
        {"size half down to even", "Arial,8.5,0", {"Arial", 8, 0, FW_NORMAL, 0, 0, 0}},
        {"spaces before numbers", "Arial, 11, 2", {"Arial", 11, 2, FW_NORMAL, -1, 0, 0}},
        {"empty face", ",9,0", {"", 9, 0, FW_NORMAL, 0, 0, 0}},
        {"a long face is kept whole here", longFace + ",9,0", {longFace, 9, 0, FW_NORMAL, 0, 0, 0}},
        {"more than ten commas", "Arial,9,1,a,b,c,d,e,f,g,h,i,j",
         {"Arial", 9, 1, FW_BOLD, 0, 0, 0}},
        {"empty", "", {"", 0, 0, FW_NORMAL, 0, 0, 0}},
    };
    for (const auto& parse : cases) {
        FontAttributes font = ParseFontSpec(parse.spec);
        SCOPED_TRACE(parse.name);
        EXPECT_EQ(font.face, parse.expected.face);
        EXPECT_EQ(font.points, parse.expected.points);
        EXPECT_EQ(font.style, parse.expected.style);
        EXPECT_EQ(font.weight, parse.expected.weight);
        EXPECT_EQ(font.italic, parse.expected.italic);
        EXPECT_EQ(font.underline, parse.expected.underline);
        EXPECT_EQ(font.strikeout, parse.expected.strikeout);
    }
}

TEST(PointLogFont, HeightFromPointsAndBothDpis)
{
    const struct {
        std::int32_t points;
        int dpiX;
        int dpiY;
        LONG height;
    } cases[] = {
        {9, 96, 96, -12},    {9, 100, 100, -13},  {9, 120, 120, -15}, {9, 144, 144, -18},
        {9, 192, 192, -24},  {10, 96, 96, -13},   {0, 96, 96, 0},
        // Pixels that are not square: the points are taken in horizontal
        // terms first, cut to a whole number.
        {9, 120, 96, -15},   // 9 * 120 / 96 = 11.25 -> 11 points
        {9, 96, 120, -12},   // 9 * 96 / 120 = 7.2 -> 7 points
        {10, 144, 96, -20},  // 15 points
        {9, 96, 0, 0},       // no vertical DPI
    };
    for (const auto& size : cases) {
        LOGFONTW font = MakePointLogFont(L"Arial", size.points, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, size.dpiX,
                                         size.dpiY);
        EXPECT_EQ(font.lfHeight, size.height)
            << size.points << " points at " << size.dpiX << " x " << size.dpiY << " DPI";
        // A width of 0 leaves the choice of character width to the font mapper.
        EXPECT_EQ(font.lfWidth, 0);
    }
}

// Follows the arguments that pass straight into the record, first with the flags off, then with
// them on, then without a face.
TEST(PointLogFont, FlagsCharsetPrecisionAndFace)
{
    LOGFONTW plain = MakePointLogFont(kYaHeiWide, 9, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 96, 96);
    EXPECT_EQ(plain.lfWeight, FW_NORMAL);
    EXPECT_EQ(plain.lfItalic, 0);
    EXPECT_EQ(plain.lfUnderline, 0);
    EXPECT_EQ(plain.lfStrikeOut, 0);
    EXPECT_EQ(plain.lfCharSet, 1);
    EXPECT_EQ(plain.lfOutPrecision, 4);
    EXPECT_STREQ(plain.lfFaceName, kYaHeiWide);

    LOGFONTW flagged = MakePointLogFont(L"Arial", 9, FW_BOLD, -1, -1, -1, DEFAULT_CHARSET, 96, 96);
    EXPECT_EQ(flagged.lfWeight, FW_BOLD);
    // The flag fields of LOGFONTW are single bytes, so a -1 passed in is stored as 255. Comparing
    // with -1 here would fail.
    EXPECT_EQ(flagged.lfItalic, 255);
    EXPECT_EQ(flagged.lfUnderline, 255);
    EXPECT_EQ(flagged.lfStrikeOut, 255);

    // A null face is accepted and leaves the name empty.
    LOGFONTW faceless = MakePointLogFont(nullptr, 9, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 96, 96);
    EXPECT_EQ(faceless.lfFaceName[0], L'\0');
}

// The name field has room for 32 units, the terminator among them, so 31 is the longest name kept.
// The cases stand on both sides of that limit: 31 units survive whole, 32 lose one.
TEST(PointLogFont, LongFaceIsCutToThirtyOneUnits)
{
    const struct {
        std::size_t units;
        std::size_t kept;
    } cases[] = {{30, 30}, {31, 31}, {32, 31}, {40, 31}};
    for (const auto& face : cases) {
        std::wstring name;
        // The letters run from A to Z and start over, so a name cut or shifted by a unit differs
        // from the expected one.
        for (std::size_t unit = 0; unit < face.units; ++unit)
            name += static_cast<wchar_t>(L'A' + unit % 26);
        LOGFONTW font = MakePointLogFont(name.c_str(), 9, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 96, 96);
        EXPECT_EQ(std::wstring(font.lfFaceName), name.substr(0, face.kept)) << face.units << " units";
        // For 31 kept units this is the last element of the field, which must stay a terminator.
        EXPECT_EQ(font.lfFaceName[face.kept], L'\0') << face.units << " units";
    }
}

// Reads back what GDI stored for a font. The check is an EXPECT because an ASSERT cannot be used
// in a function that returns a value; if the read fails, the caller gets the zeroed record.
LOGFONTW FontDescription(HFONT font)
{
    LOGFONTW description = {};
    EXPECT_EQ(GetObjectW(font, sizeof description, &description), static_cast<int>(sizeof description));
    return description;
}

TEST(FontFromSpec, GbkFaceBecomesUnicodeAtTheScreensSize)
{
    // The face is given as GBK bytes, so under another code page the test stops here with the
    // reason and not later at a garbled name.
    ASSERT_EQ(GetACP(), 936u) << "the tests run in the GBK code page";
    HFONT font = CreateFontFromSpec(kYaHeiGbk + ",9,0");
    ASSERT_NE(font, nullptr);
    LOGFONTW description = FontDescription(font);
    EXPECT_STREQ(description.lfFaceName, kYaHeiWide);
    // At 96 DPI this is -12. Only the vertical DPI appears because equal DPIs on both axes leave
    // the 9 points unchanged.
    EXPECT_EQ(description.lfHeight, -MulDiv(9, ScreenDpi(LOGPIXELSY), 72));
    EXPECT_EQ(description.lfWeight, FW_NORMAL);
    EXPECT_EQ(description.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(description.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(description.lfItalic, 0);
    DeleteObject(font);
}

TEST(FontFromSpec, StyleEmptyAndLongFaces)
{
    HFONT styled = CreateFontFromSpec("Arial,12,15");
    ASSERT_NE(styled, nullptr);
    LOGFONTW description = FontDescription(styled);
    EXPECT_STREQ(description.lfFaceName, L"Arial");
    EXPECT_EQ(description.lfWeight, FW_BOLD);
    EXPECT_EQ(description.lfItalic, 255);
    EXPECT_EQ(description.lfUnderline, 255);
    EXPECT_EQ(description.lfStrikeOut, 255);
    DeleteObject(styled);

    HFONT faceless = CreateFontFromSpec(",9,0");
    ASSERT_NE(faceless, nullptr);
    // A font without a face name can still be created, and GDI hands back the empty name that was
    // asked for, not the name of the font it picks for drawing.
    EXPECT_EQ(FontDescription(faceless).lfFaceName[0], L'\0');
    DeleteObject(faceless);

    // Forty GBK characters are forty UTF-16 units; the font keeps 31.
    std::string longFace;
    std::wstring longWide;
    for (int character = 0; character < 40; ++character) {
        // Character n starts at byte n * 2 of the GBK name, while the wide name is indexed by n
        // itself.
        longFace += kYaHeiGbk.substr((character % 4) * 2, 2);
        longWide += kYaHeiWide[character % 4];
    }
    HFONT cut = CreateFontFromSpec(longFace + ",9,0");
    ASSERT_NE(cut, nullptr);
    // The limit counts units after the conversion. Forty characters are 80 GBK bytes, and a cut at
    // 31 bytes would leave 15 characters and half of another.
    EXPECT_EQ(std::wstring(FontDescription(cut).lfFaceName), longWide.substr(0, kFaceNameUnits));
    DeleteObject(cut);
}

}  // namespace
