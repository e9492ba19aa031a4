// Font specifications: "face,points,style" byte strings in the system code
// page, turned into GDI fonts. Style bits: 1 bold, 2 italic, 4 underline,
// 8 strikeout.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct FontAttributes {
    std::string face;
    std::int32_t points = 0;
    std::int32_t style = 0;
    std::int32_t weight = 0;
    std::int32_t italic = 0;      // -1 when set
    std::int32_t underline = 0;   // -1 when set
    std::int32_t strikeout = 0;   // -1 when set
};

// Field n (from 1) of text split at delimiter; a text with fewer fields
// gives the whole text.
std::string NthField(const std::string& text, const std::string& delimiter, int n);

// A decimal number at the start of a field, leading spaces skipped and
// anything after it ignored, rounded halves to even; 0 when the field does
// not begin with a number.
std::int32_t ReadSpecNumber(const std::string& field);

FontAttributes ParseFontSpec(const std::string& spec);

// The LOGFONTW of a point font on a display of the given DPIs.
LOGFONTW MakePointLogFont(const wchar_t* face, std::int32_t points, std::int32_t weight, std::int32_t italic,
                          std::int32_t underline, std::int32_t strikeout, std::int32_t charset, int dpiX,
                          int dpiY);

// Both return a font the caller deletes, or 0.
HFONT CreatePointFont(const wchar_t* face, std::int32_t points, std::int32_t weight, std::int32_t italic,
                      std::int32_t underline, std::int32_t strikeout, std::int32_t charset);
HFONT CreateFontFromSpec(const std::string& spec);

constexpr std::size_t kFaceNameUnits = 31;
