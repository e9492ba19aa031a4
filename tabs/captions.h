// Tab captions: a page title cut to a display width, where a byte below
// 0x80 is one unit wide and every other byte half a unit (so a GBK
// character counts as one).
#pragma once

#include <cstdint>
#include <string>

// The width of a text, rounded halves to even.
std::int32_t TextWidth(const std::string& text);

// The bytes between the width positions first and last (from 1); empty
// when the text never reaches them exactly.
std::string MidByWidth(const std::string& text, std::int32_t first, std::int32_t last);

// A title wider than kCaptionWidth is cut to it and marked with ".." and
// five spaces; a shorter one is the caption as it is.
constexpr std::int32_t kCaptionWidth = 8;
// Five spaces: after the caption a tab opens with, and after a cut title's
// "..", room for the tab's "X".
extern const char kCaptionPadding[];
std::string TabCaptionForTitle(const std::string& title);
