/*
 * Turns the probe's text reply into a BrowserSnapshot and answers lookups on it. ParseSnapshot
 * splits each line into a kind and key=value words, and the small field readers convert those
 * words to numbers, flags, handles, boxes and text. A missing field yields a fixed fallback
 * instead of an error, so only a wrong first line makes parsing fail.
 */
#include "tests/program/support/browser_snapshot.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

constexpr int kCloseButtonSize = 20;
constexpr int kCloseButtonFromRight = 25;
constexpr int kCloseButtonFromTop = 2;

typedef std::map<std::string, std::string> Fields;

// Words are split at white space, so a space inside a value has to arrive as an escape. For
// example a\x20b becomes "a b": the backslash at index 1 starts the escape, the two digits give
// byte 32, and reading goes on at the b. An escape cut short at the end of the field is copied as
// it stands.
std::string Unescaped(const std::string& field)
{
    std::string bytes;
    for (std::size_t index = 0; index < field.size(); ++index) {
        if (field[index] == '\\' && index + 3 < field.size() && field[index + 1] == 'x') {
            bytes += static_cast<char>(std::strtoul(field.substr(index + 2, 2).c_str(), nullptr, 16));
            index += 3;
        } else {
            bytes += field[index];
        }
    }
    return bytes;
}

// A missing key gives -1, which keeps it apart from a real 0; text that is not a number gives 0.
int Integer(const Fields& fields, const char* key)
{
    auto found = fields.find(key);
    return found == fields.end() ? -1 : static_cast<int>(std::strtol(found->second.c_str(), nullptr, 10));
}

// Only 1 counts as true, so a missing key, read as -1, is false.
bool Truth(const Fields& fields, const char* key) { return Integer(fields, key) == 1; }

// Handles travel as decimal numbers; a missing key gives null.
HWND Handle(const Fields& fields, const char* key)
{
    auto found = fields.find(key);
    if (found == fields.end())
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoul(found->second.c_str(), nullptr, 10)));
}

std::string Text(const Fields& fields, const char* key)
{
    auto found = fields.find(key);
    return found == fields.end() ? std::string() : Unescaped(found->second);
}

// Reads up to four numbers parted by commas, in the order left, top, right, bottom. When the text
// runs out, strtol converts nothing and the remaining parts become 0, so "800,600" gives left 800,
// top 600, right 0 and bottom 0.
Box BoxField(const Fields& fields, const char* key)
{
    Box box;
    auto found = fields.find(key);
    if (found == fields.end())
        return box;
    const char* cursor = found->second.c_str();
    char* end = nullptr;
    int* parts[4] = {&box.left, &box.top, &box.right, &box.bottom};
    for (int* part : parts) {
        *part = static_cast<int>(std::strtol(cursor, &end, 10));
        cursor = *end == ',' ? end + 1 : end;
    }
    return box;
}

void ReadMain(const Fields& fields, BrowserSnapshot* snapshot)
{
    snapshot->hasMainWindow = true;
    snapshot->mainWindow = Handle(fields, "hwnd");
    snapshot->visible = Truth(fields, "visible");
    snapshot->zoomed = Truth(fields, "zoomed");
    snapshot->window = BoxField(fields, "window");
    snapshot->normal = BoxField(fields, "normal");
    // The client field is taken as a width and height pair, which BoxField leaves in the first two
    // parts of the box.
    Box client = BoxField(fields, "client");
    snapshot->clientWidth = client.left;
    snapshot->clientHeight = client.top;
}

}  // namespace

bool Box::operator==(const Box& other) const
{
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "(" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom << ") "
               << box.Width() << "x" << box.Height();
}

const SnapshotChild* BrowserSnapshot::Child(int id) const
{
    for (const SnapshotChild& child : children) {
        if (child.id == id)
            return &child;
    }
    return nullptr;
}

const SnapshotCloseButton* BrowserSnapshot::CloseButtonOfTab(int index) const
{
    // The index is checked for being negative before the cast, which would turn -1 into a huge
    // unsigned value.
    if (index < 0 || static_cast<std::size_t>(index) >= tabs.size())
        return nullptr;
    const Box& item = tabs[index].rect;
    Box place;
    // An item with right edge 125 and top 3 expects its button at left 100, top 5, right 120,
    // bottom 25. Both rectangles are in the tab control's client coordinates, and the match must
    // be exact: a button one pixel off is not found.
    place.left = item.right - kCloseButtonFromRight;
    place.top = item.top + kCloseButtonFromTop;
    place.right = place.left + kCloseButtonSize;
    place.bottom = place.top + kCloseButtonSize;
    for (const SnapshotCloseButton& button : closeButtons) {
        if (button.rect == place)
            return &button;
    }
    return nullptr;
}

std::vector<WebView> BrowserSnapshot::VisibleViews() const
{
    std::vector<WebView> visibleViews;
    for (const SnapshotView& view : views) {
        if (view.visible)
            visibleViews.push_back(view.number);
    }
    return visibleViews;
}

std::vector<std::string> BrowserSnapshot::TabTexts() const
{
    std::vector<std::string> texts;
    for (const SnapshotTab& tab : tabs)
        texts.push_back(tab.text);
    return texts;
}

// The snapshot is reset first, so after a failure it holds defaults and nothing from an earlier
// reply. Lines of an unknown kind are skipped, and the lists keep the order of the lines, which is
// what makes a tab's position in the reply its index.
bool ParseSnapshot(const std::string& reply, BrowserSnapshot* snapshot, std::string* error)
{
    *snapshot = BrowserSnapshot();
    std::istringstream lines(reply);
    std::string line;
    if (!std::getline(lines, line) || line != "ok") {
        *error = "the probe answered \"" + reply + "\"";
        return false;
    }
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        Fields fields;
        std::string word;
        while (words >> word) {
            // The split is at the first equals sign, so a value may contain more of them: text=a=b
            // gives the value a=b. Words without one are dropped.
            std::size_t equals = word.find('=');
            if (equals != std::string::npos)
                fields[word.substr(0, equals)] = word.substr(equals + 1);
        }
        // A bare "main" line without fields leaves hasMainWindow false.
        if (kind == "main" && !fields.empty()) {
            ReadMain(fields, snapshot);
        } else if (kind == "caption") {
            snapshot->caption = Text(fields, "text");
        } else if (kind == "focus") {
            snapshot->focusID = Integer(fields, "id");
        } else if (kind == "child") {
            // The values in the braces fill the struct by position, so their order must follow the
            // member order in the header; this holds for the other lists too.
            snapshot->children.push_back({Integer(fields, "id"), Text(fields, "class"), Truth(fields, "visible"),
                                          BoxField(fields, "rect"), BoxField(fields, "screen"),
                                          Text(fields, "text")});
        } else if (kind == "toolbutton") {
            snapshot->toolButtons.push_back(
                {Integer(fields, "id"), BoxField(fields, "rect"), BoxField(fields, "screen")});
        } else if (kind == "closebox") {
            // The screen field alone decides whether there is a close box.
            snapshot->hasCloseBox = fields.count("screen") != 0;
            snapshot->closeBox = BoxField(fields, "screen");
        } else if (kind == "tabs") {
            snapshot->tabCount = Integer(fields, "count");
            snapshot->selectedTab = Integer(fields, "selected");
        } else if (kind == "tab") {
            snapshot->tabs.push_back({BoxField(fields, "rect"), BoxField(fields, "screen"), Text(fields, "text")});
        } else if (kind == "closebutton") {
            snapshot->closeButtons.push_back({Handle(fields, "hwnd"), Truth(fields, "visible"),
                                              BoxField(fields, "rect"), BoxField(fields, "screen"),
                                              Text(fields, "text")});
        } else if (kind == "view") {
            snapshot->views.push_back({static_cast<WebView>(Integer(fields, "number")), Handle(fields, "hwnd"),
                                       Truth(fields, "visible"), Text(fields, "parent"), BoxField(fields, "rect"),
                                       Text(fields, "url")});
        }
    }
    return true;
}
