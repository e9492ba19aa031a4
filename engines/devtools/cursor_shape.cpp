/*
 * Finds the system cursor for a CSS cursor text. The part after the last comma is trimmed,
 * lower-cased into a small fixed buffer and looked up in a table from first to last. Each text
 * that fails a step ends as the arrow, and so do keywords the table leaves out, such as "default".
 */
#include "engines/devtools/cursor_shape.h"

#include <cstring>

namespace devtools {

namespace {

struct NamedCursor {
    const char* name;
    SystemCursor cursor;
};

// Names must be in lower case and no longer than kLongestKeyword, or the lookup can't reach them.
// Several keywords may share one cursor.
const NamedCursor kNamedCursors[] = {
    {"pointer", SystemCursor::kHand},
    {"text", SystemCursor::kIBeam},          {"vertical-text", SystemCursor::kIBeam},
    {"wait", SystemCursor::kWait},           {"progress", SystemCursor::kAppStarting},
    {"crosshair", SystemCursor::kCross},     {"cell", SystemCursor::kCross},
    {"move", SystemCursor::kSizeAll},        {"all-scroll", SystemCursor::kSizeAll},
    {"ew-resize", SystemCursor::kSizeWE},    {"col-resize", SystemCursor::kSizeWE},
    {"e-resize", SystemCursor::kSizeWE},     {"w-resize", SystemCursor::kSizeWE},
    {"ns-resize", SystemCursor::kSizeNS},    {"row-resize", SystemCursor::kSizeNS},
    {"n-resize", SystemCursor::kSizeNS},     {"s-resize", SystemCursor::kSizeNS},
    {"nwse-resize", SystemCursor::kSizeNWSE}, {"nw-resize", SystemCursor::kSizeNWSE},
    {"se-resize", SystemCursor::kSizeNWSE},  {"nesw-resize", SystemCursor::kSizeNESW},
    {"ne-resize", SystemCursor::kSizeNESW},  {"sw-resize", SystemCursor::kSizeNESW},
    {"not-allowed", SystemCursor::kNo},      {"no-drop", SystemCursor::kNo},
    {"help", SystemCursor::kHelp},           {"none", SystemCursor::kHidden},
};

// Longer than any keyword: such a text names none.
constexpr std::size_t kLongestKeyword = 16;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

SystemCursor CursorForCss(const std::string& css)
{
    // For "url(a.cur) 2 2, move" the search starts at " move"; without a comma the whole text is
    // the keyword.
    std::size_t start = css.rfind(',');
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t end = css.size();
    while (start < end && IsSpace(css[start]))
        ++start;
    while (end > start && IsSpace(css[end - 1]))
        --end;
    // Also keeps the copy below inside its buffer, which holds 16 characters and a NUL.
    if (end - start > kLongestKeyword)
        return SystemCursor::kArrow;
    // Zero-filled, so the keyword is terminated whatever its length; an empty one matches no name.
    char keyword[kLongestKeyword + 1] = {};
    for (std::size_t index = start; index < end; ++index) {
        char c = css[index];
        // strcmp stops at a NUL, so "text" followed by a NUL and more characters would otherwise
        // pass as "text".
        if (c == '\0')
            return SystemCursor::kArrow;
        keyword[index - start] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const NamedCursor& named : kNamedCursors) {
        if (std::strcmp(named.name, keyword) == 0)
            return named.cursor;
    }
    return SystemCursor::kArrow;
}

}  // namespace devtools
