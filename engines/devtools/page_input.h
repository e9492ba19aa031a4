// Turning the view window's input and the browser's addresses into what
// Chromium's Input and Page domains take.
#pragma once

#include <cstdint>
#include <string>

namespace devtools {

// An address as typed ("example.com/a") gets a scheme; one that has a
// scheme, or a special one (about:, data:, javascript:), goes as it is.
std::string NavigableAddress(const std::string& address);

struct KeyName {
    const char* key;    // DOM KeyboardEvent.key; nullptr for keys we leave to WM_CHAR alone
    const char* code;   // DOM KeyboardEvent.code
};
// The DOM names of a non-character key (arrows, editing keys, F-keys),
// by Windows virtual-key code.
KeyName KeyNameFor(unsigned virtualKey);

// DevTools' modifier bits: Alt 1, Ctrl 2, Meta 4, Shift 8.
int ModifierBits(bool alt, bool control, bool shift);

// Chromium's bits for the buttons held: left 1, right 2, middle 4, from
// the MK_ flags of a mouse message.
int ButtonBits(unsigned mouseKeys);

// The page's layout size for a view window of the given pixels on a display
// of the given DPI: a DPI-aware process draws at the display's scale, so at
// 144 DPI a page is laid out in CSS pixels one and a half screen pixels wide,
// as a browser does on Windows. A DPI of 0 or less counts as 96.
struct PageMetrics {
    int cssWidth;
    int cssHeight;
    double scale;   // screen pixels a CSS pixel
};
PageMetrics MetricsForWindow(int pixelWidth, int pixelHeight, int dpi);

// A point of the view window's client area, in the page's CSS pixels.
double PageCoordinate(int pixel, double scale);

// The UTF-8 bytes of one code point, appended to text.
void AppendUtf8(std::uint32_t point, std::string& text);

// UTF-8 of one character given as UTF-16 units; a high surrogate waits in
// pending for its low half.
std::string Utf8FromUnit(std::uint16_t unit, std::uint16_t& pending);

}  // namespace devtools
