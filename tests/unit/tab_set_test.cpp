// The tab set's own parts: removal from its lists, the close-button
// lookup, the tab that holds a view, the current tab, and taking over the
// tab control.
#include <gtest/gtest.h>

#include "engine/wke_binding.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "ui/controls.h"

#include <string>
#include <vector>

namespace {

// The number names no real window; the tests only compare such handles for equality.
HWND Window(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

// ---- Pure parts -----------------------------------------------------------


template <typename Element>
struct RemoveCase {
    const char* name;
    std::vector<Element> list;
    // May lie outside the list, which must then stay as it was: {"a", "b"} with index 2 or -1
    // keeps both.
    std::int32_t index;
    std::vector<Element> left;
};

// Element is named at each call because it cannot be deduced from a braced list. Each removal
// works on a copy, as the cases are const, and type and name together tell which case failed.
template <typename Element>
void CheckRemovals(const std::vector<RemoveCase<Element>>& cases, const char* type)
{
    for (const RemoveCase<Element>& check : cases) {
        std::vector<Element> list = check.list;
        RemoveAt(list, check.index);
        EXPECT_EQ(list, check.left) << type << ": " << check.name;
    }
}

TEST(TabSetLists, RemoveAtTakesOneElementOut)
{
    CheckRemovals<std::string>({
        {"first", {"a", "b", "c"}, 0, {"b", "c"}},
        {"middle", {"a", "b", "c"}, 1, {"a", "c"}},
        {"last", {"a", "b", "c"}, 2, {"a", "b"}},
        {"the only one", {"a"}, 0, {}},
        {"GBK text is copied whole", {"\xD6\xD0", "\xCE\xC4"}, 0, {"\xCE\xC4"}},
        {"beyond the end", {"a", "b"}, 2, {"a", "b"}},
        {"negative", {"a", "b"}, -1, {"a", "b"}},
        {"empty list", {}, 0, {}},
    }, "strings");
    // A null handle is an element like another: removing index 0 from {nullptr} must leave an
    // empty list.
    CheckRemovals<HWND>({
        {"first", {Window(1), Window(2), Window(3)}, 0, {Window(2), Window(3)}},
        {"last", {Window(1), Window(2), Window(3)}, 2, {Window(1), Window(2)}},
        {"the only one", {Window(1)}, 0, {}},
        {"the empty slot", {nullptr}, 0, {}},
        {"beyond the end", {Window(1)}, 1, {Window(1)}},
    }, "handles");
    // Removal goes by position, not by value: index 1 takes out the 0 between 101 and 103 and
    // closes the gap.
    CheckRemovals<WebView>({
        {"first", {101, 102, 103}, 0, {102, 103}},
        {"middle", {101, 0, 103}, 1, {101, 103}},
        {"last", {101, 102, 103}, 2, {101, 102}},
        {"the only one", {101}, 0, {}},
        {"beyond the end", {101}, 5, {101}},
    }, "views");
}

TEST(CloseButtonCheck, FindsTheFirstSlotHoldingThePressedWindow)
{
    // Both the tab count and the list's length bound the search. With three buttons but a count of
    // 0, Window(0x10) gives -1; with a count of 5 and one button, the search has to end with the
    // list. A null press gives -1 even where a slot holds null, so the empty slot is never taken
    // for a tab.
    const std::vector<HWND> buttons = {Window(0x10), Window(0x20), Window(0x30)};
    const struct {
        const char* name;
        std::vector<HWND> buttons;
        std::int32_t tabCount;
        HWND pressed;
        std::int32_t index;
    } cases[] = {
        {"first tab", buttons, 3, Window(0x10), 0},
        {"a tab that is not current", buttons, 3, Window(0x30), 2},
        {"another window", buttons, 3, Window(0x40), -1},
        {"no tabs open", buttons, 0, Window(0x10), -1},
        {"the empty slot before the first tab", {nullptr}, 0, nullptr, -1},
        {"a press without a window", {nullptr, Window(0x20)}, 2, nullptr, -1},
        {"the same button twice", {Window(0x20), Window(0x20)}, 2, Window(0x20), 0},
        {"more tabs counted than buttons", {Window(0x10)}, 5, Window(0x10), 0},
        {"no buttons at all", {}, 1, Window(0x10), -1},
    };
    for (const auto& check : cases)
        EXPECT_EQ(FindCloseButton(check.buttons, check.tabCount, check.pressed), check.index) << check.name;
}

TEST(TabSetLookup, FindWKEGivesTheLowestOpenTabOrMinusOne)
{
    FakeEngine engine;
    const struct {
        const char* name;
        std::vector<WebView> views;
        std::int32_t tabCount;
        bool ready;
        WebView view;
        std::int32_t index;
    } cases[] = {
        {"first", {101, 102, 103}, 3, true, 101, 0},
        {"last", {101, 102, 103}, 3, true, 103, 2},
        {"unknown view", {101, 102, 103}, 3, true, 999, -1},
        {"held twice: the lower", {101, 102, 102}, 3, true, 102, 1},
        {"no tabs", {101}, 0, true, 101, -1},
        {"held beyond the count", {101, 102}, 1, true, 102, -1},
        {"the mark of a closing tab is no view", {101, 0}, 2, true, 0, 1},
        {"engine not ready", {101, 102}, 2, false, 101, -1},
    };
    for (const auto& check : cases) {
        // FindWKE takes its input from these globals, so each case sets all three and inherits
        // nothing from the case before. With a count of 1, view 102 in the second slot is not
        // found.
        clsWKE.Views = check.views;
        TabCount = check.tabCount;
        WKEReady = check.ready ? 1 : 0;
        EXPECT_EQ(clsWKE.FindWKE(check.view), check.index) << check.name;
    }
    // The globals outlive the test; emptying them keeps these made-up views out of the tests that
    // run later in the process.
    clsWKE = TabSet();
    TabCount = 0;
}

TEST(TabSetLookup, CurrentIndexIsTheTabControlsSelection)
{
    Browser browser;
    // Opening a tab also makes it current, so after the second one the index is 1 without any call
    // to SelectTab.
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);
    EXPECT_EQ(clsWKE.CurrentIndex(), 1);
    SelectTab(0);
    EXPECT_EQ(clsWKE.CurrentIndex(), 0);
    SelectTab(-1);
    EXPECT_EQ(clsWKE.CurrentIndex(), -1);
    // Nothing is selected at this point, yet the expected answer changes from -1 to 0: while the
    // engine is not ready, 0 does not mean that the first tab is current.
    WKEReady = 0;
    EXPECT_EQ(clsWKE.CurrentIndex(), 0);
    // Set back before browser is destroyed at the end of the scope, so its teardown runs with the
    // flag as the fixture's user found it.
    WKEReady = 1;
}

TEST(TabSetAttach, WithTheEngineThePlaceholderTabsGo)
{
    // Building the fixture is the whole action under test; the checks below read what it left
    // behind. The page's corner is fixed at 2, 30, while its width and height need only be
    // positive.
    Browser browser;
    EXPECT_EQ(clsWKE.TabHandle, TabControlHandle);
    EXPECT_EQ(TabItemCount(), 0);
    EXPECT_EQ(clsWKE.CurrentIndex(), -1);
    EXPECT_EQ(clsWKE.PageRect.x, 2);
    EXPECT_EQ(clsWKE.PageRect.y, 30);
    EXPECT_GT(clsWKE.PageRect.width, 0);
    EXPECT_GT(clsWKE.PageRect.height, 0);
}

}  // namespace
