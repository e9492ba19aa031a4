#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "engine/wke_binding.h"
#include "tabs/notifications.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/tab_invariants.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/control_ids.h"
#include "ui/controls.h"

#include <commctrl.h>

#include <algorithm>

namespace {

HWND Window(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

// ---- Pure parts -----------------------------------------------------------


template <typename Element>
struct RemoveCase {
    const char* name;
    std::vector<Element> list;
    std::int32_t index;
    std::vector<Element> left;
};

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
    CheckRemovals<HWND>({
        {"first", {Window(1), Window(2), Window(3)}, 0, {Window(2), Window(3)}},
        {"last", {Window(1), Window(2), Window(3)}, 2, {Window(1), Window(2)}},
        {"the only one", {Window(1)}, 0, {}},
        {"the empty slot", {nullptr}, 0, {}},
        {"beyond the end", {Window(1)}, 1, {Window(1)}},
    }, "handles");
    CheckRemovals<WebView>({
        {"first", {101, 102, 103}, 0, {102, 103}},
        {"middle", {101, 0, 103}, 1, {101, 103}},
        {"last", {101, 102, 103}, 2, {101, 102}},
        {"the only one", {101}, 0, {}},
        {"beyond the end", {101}, 5, {101}},
    }, "views");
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
        clsWKE.Views = check.views;
        TabCount = check.tabCount;
        WKEReady = check.ready ? 1 : 0;
        EXPECT_EQ(clsWKE.FindWKE(check.view), check.index) << check.name;
    }
    clsWKE = TabSet();
    TabCount = 0;
}

TEST(TabSetLookup, CurrentIndexIsTheTabControlsSelection)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);
    EXPECT_EQ(clsWKE.CurrentIndex(), 1);
    SelectTab(0);
    EXPECT_EQ(clsWKE.CurrentIndex(), 0);
    SelectTab(-1);
    EXPECT_EQ(clsWKE.CurrentIndex(), -1);
    WKEReady = 0;
    EXPECT_EQ(clsWKE.CurrentIndex(), 0);
    WKEReady = 1;
}

TEST(TabSetAttach, WithTheEngineThePlaceholderTabsGo)
{
    Browser browser;
    EXPECT_EQ(clsWKE.TabHandle, TabControlHandle);
    EXPECT_EQ(TabItemCount(), 0);
    EXPECT_EQ(clsWKE.CurrentIndex(), -1);
    EXPECT_EQ(clsWKE.PageRect.x, 2);
    EXPECT_EQ(clsWKE.PageRect.y, 30);
    EXPECT_GT(clsWKE.PageRect.width, 0);
    EXPECT_GT(clsWKE.PageRect.height, 0);
}

// ---- The main loop's close-button check ------------------------------------

MSG Press(HWND window, UINT message = WM_LBUTTONDOWN)
{
    MSG press = {};
    press.hwnd = window;
    press.message = message;
    press.wParam = MK_LBUTTON;
    press.lParam = MAKELPARAM(5, 5);
    return press;
}

TEST(LoopCloseButtonCheck, PressOnATabsButtonClosesExactlyThatTab)
{
    const struct {
        const char* name;
        std::int32_t pressed;
        std::vector<WebView> left;
    } cases[] = {
        {"the current tab", 2, {101, 102}},
        {"a tab that is not current", 0, {102, 103}},
        {"the middle tab", 1, {101, 103}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        for (WebView view : {101u, 102u, 103u})
            browser.AddTab(view);
        browser.engine().calls.clear();

        ProcessLoopMessage(Press(CloseButtons[check.pressed]));

        EXPECT_CALLS(browser.engine(), {{"wkeIsLoadComplete", {101u + check.pressed}},
                                        {"wkeDestroyWebWindow", {101u + check.pressed}}});
        EXPECT_EQ(clsWKE.Views, check.left);
        EXPECT_EQ(TabCount, 2);
    }
}

TEST(LoopCloseButtonCheck, OtherPressesAreDispatchedUntouched)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);
    browser.engine().calls.clear();
    HWND viewWindow = clsWKE.ViewWindows[1];

    ProcessLoopMessage(Press(viewWindow));
    EXPECT_EQ(FakeEngine::PressesOn(viewWindow), 1);
    ProcessLoopMessage(Press(CloseButtons[0], WM_LBUTTONUP));
    ProcessLoopMessage(Press(CloseButtons[0], WM_RBUTTONDOWN));
    ProcessLoopMessage(Press(TabControlHandle));
    ReleaseCapture();
    PumpPendingMessages();
    EXPECT_CALLS(browser.engine(), {});
    EXPECT_EQ(TabCount, 2);

    // A press posted to a button goes through the same check in the loop.
    PostMessageA(CloseButtons[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PumpPendingMessages();
    EXPECT_EQ(clsWKE.Views, std::vector<WebView>{102});
}

}  // namespace
