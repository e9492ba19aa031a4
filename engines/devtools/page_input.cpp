/*
 * Pure conversions between the Win32 side (virtual keys, MK_ flags, UTF-16 units, window pixels,
 * typed addresses) and the values Chromium's DevTools domains take. Nothing here keeps state
 * between calls: what must last, such as the zoom level or a waiting surrogate, is held by the
 * caller and passed back in. NextZoomLevel and ZoomFactor share one table and one numbering of
 * levels. The scale MetricsForWindow works out is what PageCoordinate needs to place a mouse point
 * on the same layout.
 */
#include "engines/devtools/page_input.h"

#include <cctype>
#include <cmath>

namespace devtools {

namespace {

struct NamedKey {
    unsigned virtualKey;
    KeyName name;
};

// The Shift, Control and Alt codes here are the ones that don't tell left from right, so their
// code names the left key.
const NamedKey kNamedKeys[] = {
    {0x08, {"Backspace", "Backspace"}}, {0x09, {"Tab", "Tab"}},         {0x0D, {"Enter", "Enter"}},
    {0x1B, {"Escape", "Escape"}},       {0x21, {"PageUp", "PageUp"}},   {0x22, {"PageDown", "PageDown"}},
    {0x23, {"End", "End"}},             {0x24, {"Home", "Home"}},       {0x25, {"ArrowLeft", "ArrowLeft"}},
    {0x26, {"ArrowUp", "ArrowUp"}},     {0x27, {"ArrowRight", "ArrowRight"}},
    {0x28, {"ArrowDown", "ArrowDown"}}, {0x2D, {"Insert", "Insert"}},   {0x2E, {"Delete", "Delete"}},
    {0x10, {"Shift", "ShiftLeft"}},     {0x11, {"Control", "ControlLeft"}}, {0x12, {"Alt", "AltLeft"}},
};

const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

}  // namespace

// The lead byte tells the length and holds the top bits; each byte after it holds six more. U+20AC
// takes three: E2 82 AC. The point's range is not checked, so the caller passes a valid one.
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

std::string NavigableAddress(const std::string& address)
{
    // Blank input becomes about:blank, so the result is never empty.
    std::size_t start = address.find_first_not_of(" \t");
    if (start == std::string::npos)
        return "about:blank";
    std::size_t end = address.find_last_not_of(" \t");
    std::string trimmed = address.substr(start, end - start + 1);
    // A scheme is letters, digits, "+", "-" or "." before the first ":".
    std::size_t colon = trimmed.find(':');
    // A drive path passes this test with its letter as the scheme, "C:\docs" coming back
    // unchanged, which is why callers look at IsDrivePath first.
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(trimmed[0]))) {
        bool scheme = true;
        for (std::size_t index = 0; index < colon; ++index) {
            char c = trimmed[index];
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
                scheme = false;
        }
        // "localhost:8080/x" has a port after its colon, not a scheme.
        bool portFollows = colon + 1 < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[colon + 1]));
        if (scheme && !portFollows)
            return trimmed;
    }
    return "http://" + trimmed;
}

bool IsDrivePath(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t");
    // Three characters from the first non-blank keep the indexing below in range; "C:" alone is no
    // drive path.
    if (start == std::string::npos || text.size() - start < 3)
        return false;
    return std::isalpha(static_cast<unsigned char>(text[start])) && text[start + 1] == ':' &&
           (text[start + 2] == '\\' || text[start + 2] == '/');
}

std::string FileAddressOfUnixPath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (char c : path) {
        // Unsigned, so that the shift below yields 0 to 15; a negative char would index outside
        // kHex.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            address.push_back(c);
        } else {
            address.push_back('%');
            address.push_back(kHex[byte >> 4]);
            address.push_back(kHex[byte & 0x0F]);
        }
    }
    return address;
}

KeyCommand KeyCommandFor(unsigned virtualKey, bool control, bool shift, bool alt)
{
    constexpr unsigned kInsert = 0x2D, kDelete = 0x2E, kPlus = 0xBB, kMinus = 0xBD, kNumPlus = 0x6B,
                       kNumMinus = 0x6D, kNumZero = 0x60;
    if (alt)
        return KeyCommand::kNone;
    if (shift && !control) {
        if (virtualKey == kInsert)
            return KeyCommand::kPaste;
        if (virtualKey == kDelete)
            return KeyCommand::kCut;
        return KeyCommand::kNone;
    }
    // From here on Ctrl is held, and Shift may be as well.
    if (!control)
        return KeyCommand::kNone;
    // Virtual-key codes of letters and digits equal their upper-case ASCII, whatever Shift does.
    switch (virtualKey) {
    case 'C':
        return shift ? KeyCommand::kNone : KeyCommand::kCopy;
    case kInsert:
        return shift ? KeyCommand::kNone : KeyCommand::kCopy;
    case 'X':
        return shift ? KeyCommand::kNone : KeyCommand::kCut;
    case 'V':
        return KeyCommand::kPaste;
    // Shift is ignored for zooming, since on many layouts "+" is typed as Shift and "=".
    case kPlus:
    case kNumPlus:
        return KeyCommand::kZoomIn;
    case kMinus:
    case kNumMinus:
        return KeyCommand::kZoomOut;
    case '0':
    case kNumZero:
        return shift ? KeyCommand::kNone : KeyCommand::kZoomReset;
    default:
        return KeyCommand::kNone;
    }
}

namespace {

// Below 100 %, 100 % itself, then above it.
const int kZoomPercents[] = {25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500};
// The position of 100 in the table; a step added below 100 must move it. Levels run from -7 to 9.
constexpr int kUnzoomedIndex = 7;
constexpr int kZoomLevelCount = sizeof kZoomPercents / sizeof kZoomPercents[0];

}  // namespace

double ZoomFactor(int level)
{
    // Level 1 is index 8, a factor of 1.1; a level outside the table takes the nearest end.
    int index = level + kUnzoomedIndex;
    if (index < 0)
        index = 0;
    if (index >= kZoomLevelCount)
        index = kZoomLevelCount - 1;
    return kZoomPercents[index] / 100.0;
}

int NextZoomLevel(int level, int step)
{
    int next = level + step;
    if (next < -kUnzoomedIndex)
        next = -kUnzoomedIndex;
    // The top level is 17 - 1 - 7 = 9, so stepping up from 9 stays at 9, and a later step down
    // takes effect at once.
    if (next > kZoomLevelCount - 1 - kUnzoomedIndex)
        next = kZoomLevelCount - 1 - kUnzoomedIndex;
    return next;
}

KeyName KeyNameFor(unsigned virtualKey)
{
    for (const NamedKey& named : kNamedKeys) {
        if (named.virtualKey == virtualKey)
            return named.name;
    }
    // F1 to F12 have consecutive codes: 0x74 is index 4, "F5".
    if (virtualKey >= 0x70 && virtualKey <= 0x7B)
        return {kFunctionKeys[virtualKey - 0x70], kFunctionKeys[virtualKey - 0x70]};
    return {nullptr, nullptr};
}

CharacterKey CharacterKeyName(unsigned virtualKey, bool shift)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        const char letter = static_cast<char>(virtualKey);
        return {std::string(1, shift ? letter : static_cast<char>(letter - 'A' + 'a')), std::string("Key") + letter};
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        const char digit = static_cast<char>(virtualKey);
        return {std::string(1, digit), std::string("Digit") + digit};
    }
    return {std::string(), std::string()};
}

int ModifierBits(bool alt, bool control, bool shift)
{
    // Ctrl with Shift gives 2 | 8 = 10. Meta's 4 is never set, as no argument carries it.
    return (alt ? 1 : 0) | (control ? 2 : 0) | (shift ? 8 : 0);
}

int ButtonBits(unsigned mouseKeys)
{
    const unsigned kLeft = 0x0001, kRight = 0x0002, kMiddle = 0x0010;
    // Left and middle held, 0x0011, give 1 | 4 = 5.
    return ((mouseKeys & kLeft) ? 1 : 0) | ((mouseKeys & kRight) ? 2 : 0) | ((mouseKeys & kMiddle) ? 4 : 0);
}

// The caller keeps one pending, first 0, for a stream of units. An empty result means there is no
// character to send yet, or none at all.
std::string Utf8FromUnit(std::uint16_t unit, std::uint16_t& pending)
{
    std::string text;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A second high surrogate replaces one still waiting.
        pending = unit;
        return text;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A low half with nothing waiting
        // yields no text.
        if (pending != 0)
            AppendUtf8(0x10000 + ((std::uint32_t(pending) - 0xD800) << 10) + (unit - 0xDC00), text);
        pending = 0;
        return text;
    }
    // An ordinary unit drops a high half left waiting, so it cannot pair with a later low one.
    pending = 0;
    AppendUtf8(unit, text);
    return text;
}

PageMetrics MetricsForWindow(int pixelWidth, int pixelHeight, int dpi, double zoom)
{
    constexpr int kBaseDpi = 96;
    constexpr int kLargestDpi = 96 * 8;
    if (dpi <= 0)
        dpi = kBaseDpi;
    if (dpi > kLargestDpi)
        dpi = kLargestDpi;
    PageMetrics metrics;
    // Written as a negation so that NaN, which fails every comparison, also becomes 1.
    if (!(zoom > 0))
        zoom = 1.0;
    // At 144 DPI and zoom 1.25 the scale is 1.875, so 1200 pixels lay out as 640 CSS pixels.
    metrics.scale = static_cast<double>(dpi) / kBaseDpi * zoom;
    // Never narrower than one CSS pixel: Chromium takes 0 as "no override".
    auto css = [&](int pixels) {
        long long scaled = std::llround(pixels / metrics.scale);
        return static_cast<int>(scaled < 1 ? 1 : scaled);
    };
    metrics.cssWidth = css(pixelWidth);
    metrics.cssHeight = css(pixelHeight);
    return metrics;
}

double PageCoordinate(int pixel, double scale)
{
    // Fractions are kept, unlike the rounded layout size. A scale of 0 or less leaves the pixel as
    // it is, which also avoids dividing by zero.
    return scale > 0 ? pixel / scale : pixel;
}

}  // namespace devtools
