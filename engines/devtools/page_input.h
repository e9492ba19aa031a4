// Turning the view window's input and the browser's addresses into what
// Chromium's Input and Page domains take.
#pragma once

#include <cstdint>
#include <string>

namespace devtools {

// An address as typed ("example.com/a") gets a scheme; one that has a
// scheme, or a special one (about:, data:, javascript:), goes as it is. A
// Windows path ("C:\docs\a.html", "z:/tmp") is the caller's to turn into a
// file address first.
std::string NavigableAddress(const std::string& address);

// Whether the text (spaces around it aside) is a path on a drive letter.
bool IsDrivePath(const std::string& text);
// The file: address of an absolute Unix path, each byte outside the
// unreserved set and "/" percent-encoded.
std::string FileAddressOfUnixPath(const std::string& path);

// What the view does itself with a key the user pressed, before the page
// hears of it.
enum class KeyCommand {
    kNone,       // the page's alone
    kCopy,       // Ctrl+C, Ctrl+Insert: the page copies, the clipboard gets it
    kCut,        // Ctrl+X, Shift+Delete
    kPaste,      // Ctrl+V, Ctrl+Shift+V, Shift+Insert: the clipboard's text
    kZoomIn,     // Ctrl+=, Ctrl+Num+
    kZoomOut,    // Ctrl+-, Ctrl+Num-
    kZoomReset,  // Ctrl+0, Ctrl+Num0
};
// Alt with Ctrl is AltGr, a character key: none of these.
KeyCommand KeyCommandFor(unsigned virtualKey, bool control, bool shift, bool alt);

// Zoom levels as Windows browsers step through them, in hundredths; level
// 0 is 100 %.
double ZoomFactor(int level);
// The level a step away (+1 larger, -1 smaller), held within the table.
int NextZoomLevel(int level, int step);

struct KeyName {
    const char* key;    // DOM KeyboardEvent.key; nullptr for keys we leave to WM_CHAR alone
    const char* code;   // DOM KeyboardEvent.code
};
// The DOM names of a non-character key (arrows, editing keys, F-keys),
// by Windows virtual-key code.
KeyName KeyNameFor(unsigned virtualKey);

// The DOM names of a letter or digit key ("f" or "F", "KeyF"; "5",
// "Digit5"); empty for every other key.
struct CharacterKey {
    std::string key;
    std::string code;
};
CharacterKey CharacterKeyName(unsigned virtualKey, bool shift);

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
// A zoom factor other than 1 lays the page out as a browser's zoom does:
// fewer CSS pixels, each drawn larger.
PageMetrics MetricsForWindow(int pixelWidth, int pixelHeight, int dpi, double zoom = 1.0);

// A point of the view window's client area, in the page's CSS pixels.
double PageCoordinate(int pixel, double scale);

// The UTF-8 bytes of one code point, appended to text.
void AppendUtf8(std::uint32_t point, std::string& text);

// UTF-8 of one character given as UTF-16 units; a high surrogate waits in
// pending for its low half.
std::string Utf8FromUnit(std::uint16_t unit, std::uint16_t& pending);

}  // namespace devtools
