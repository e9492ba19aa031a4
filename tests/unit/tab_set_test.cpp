#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "engine/wke_binding.h"
#include "tabs/notifications.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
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

// ---- Opening a tab ----------------------------------------------------------

void ExpectListsHoldTabCount(const char* when)
{
    const std::size_t count = static_cast<std::size_t>(TabCount);
    EXPECT_EQ(clsWKE.Titles.size(), count) << when;
    EXPECT_EQ(clsWKE.URLs.size(), count) << when;
    EXPECT_EQ(clsWKE.Views.size(), count) << when;
    EXPECT_EQ(clsWKE.ViewWindows.size(), count) << when;
    EXPECT_EQ(CloseButtons.size(), count) << when;
    EXPECT_EQ(TabItemCount(), TabCount) << when;
}

TEST(OpeningTab, AddCommandCallsTheEngineInOrderAndLoadsNothing)
{
    Browser browser;
    browser.engine().calls.clear();
    TraceCapture trace;
    ASSERT_EQ(browser.AddTab(101), 0);

    EXPECT_CALLS(browser.engine(), {
        {"wkeCreateWebWindow", {0, 0, 0, 0, 1200, 700}},
        {"wkeOnCreateView", {101, 0}},
        {"wkeOnTitleChanged", {101, 0}},
        {"wkeOnURLChanged2", {101, 0}},
        {"wkeGetWindowHandle", {101}},
        {"wkeShowWindow", {101, 1}},
    });
    EXPECT_EQ(browser.engine().createViewHandler, HandleWKECreateView);
    EXPECT_EQ(browser.engine().titleHandler, HandleWKETitleChange);
    EXPECT_EQ(browser.engine().urlHandler, HandleWKEURLChange);

    const RECT item = TabItemRect(0);
    const HWND viewWindow = clsWKE.ViewWindows[0];
    const std::string expected =
        Line("AddWKE(" + kNewTabGbk + ")") +
        Line(Cell("Tab 0 Position-->") + Cell(Signed(item.left)) + Cell(Signed(item.top)) +
             Cell(Signed(item.right)) + Signed(item.bottom)) +
        Line("AddWKE --> Add wke") +
        Line("AddWKE --> Add Bind And Prepaire") +
        Line("TabChildCount:" + std::string(14, ' ') + " 1") +
        Line("LoadURL-->Wait") +
        Line("ChangeChildWindow-->0") +
        Line("ChangeChildWindow-->hidden  " + Cell(" 0") + Unsigned(viewWindow)) +
        Line("ChangeChildWindow-->Resize Crr TabPage    " + Unsigned(viewWindow)) +
        Line("") +
        Line("NewURL" + std::string(8, ' '));
    EXPECT_EQ(trace.bytes(), expected);
}

TEST(OpeningTab, NewTabItemCloseButtonAndPage)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);

    EXPECT_EQ(TabCount, 1);
    EXPECT_EQ(TabItemCount(), 1);
    EXPECT_EQ(TabItemText(0), kNewTabGbk + kFiveSpaces);
    EXPECT_EQ(TabItemText(0).size(), 11u);
    EXPECT_EQ(clsWKE.CurrentIndex(), 0);
    EXPECT_EQ(clsWKE.Titles, std::vector<std::string>{""});
    EXPECT_EQ(clsWKE.URLs, std::vector<std::string>{""});
    EXPECT_EQ(clsWKE.Views, std::vector<WebView>{101});

    // The close button.
    ASSERT_EQ(CloseButtons.size(), 1u);
    HWND button = CloseButtons[0];
    ASSERT_TRUE(IsWindow(button));
    EXPECT_EQ(ClassOf(button), "Button");
    EXPECT_EQ(WindowText(button), "X");
    const DWORD buttonStyle = static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE));
    EXPECT_EQ(buttonStyle & 0x50800000u, 0x50800000u) << std::hex << buttonStyle;
    EXPECT_EQ(GetWindowLongA(button, GWL_EXSTYLE), 0);
    EXPECT_EQ(GetDlgCtrlID(button), 0);
    EXPECT_EQ(GetParent(button), TabControlHandle);
    const RECT item = TabItemRect(0);
    EXPECT_EQ(PlaceInParent(button), (Place{item.right - 25, item.top + 2, 20, 20}));
    EXPECT_EQ(CloseButtonsInTabControl(), std::vector<HWND>{button});

    // The view's window, made a child on the page.
    HWND viewWindow = clsWKE.ViewWindows[0];
    ASSERT_TRUE(IsWindow(viewWindow));
    EXPECT_EQ(viewWindow, browser.engine().viewWindows[101]);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(viewWindow, GWL_STYLE)), 0x56000000u);
    EXPECT_EQ(GetParent(viewWindow), TabControlHandle);
    RECT client = {};
    GetClientRect(TabControlHandle, &client);
    const Placement page = PageRectFromClient(client);
    EXPECT_EQ(clsWKE.PageRect.x, page.x);
    EXPECT_EQ(clsWKE.PageRect.width, page.width);
    EXPECT_EQ(PlaceInParent(viewWindow), (Place{2, 30, client.right - 6, client.bottom - 33}));
    EXPECT_TRUE(IsWindowVisible(viewWindow));
    EXPECT_EQ(WindowText(browser.window()), "Pelitravion");
    EXPECT_EQ(WindowText(AddressBoxHandle), "");
}

TEST(OpeningTab, AppendedAfterTheOthersAndSelectedWhateverWasCurrent)
{
    Browser browser;
    for (WebView view : {101u, 102u, 103u})
        browser.AddTab(view);
    SelectTab(0);
    TraceCapture trace;
    ASSERT_EQ(browser.AddTab(104), 3);
    EXPECT_EQ(clsWKE.CurrentIndex(), 3);
    EXPECT_EQ(clsWKE.Views, (std::vector<WebView>{101, 102, 103, 104}));
    ASSERT_GE(trace.lines().size(), 2u);
    EXPECT_EQ(trace.lines()[1].substr(0, 28), Cell("Tab 3 Position-->"));
    EXPECT_EQ(trace.lines()[4], "TabChildCount:" + std::string(14, ' ') + " 4");
    // Only the new tab's page is shown.
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(IsWindowVisible(clsWKE.ViewWindows[index]) != 0, index == 3) << index;
}

TEST(OpeningTab, ListsFollowTabCountThroughOpensAndCloses)
{
    Browser browser;
    EXPECT_TRUE(clsWKE.Views.empty() && clsWKE.ViewWindows.empty() && clsWKE.Titles.empty() && clsWKE.URLs.empty());
    EXPECT_EQ(CloseButtons, std::vector<HWND>{nullptr});
    const struct {
        const char* step;
        WebView open;          // 0: close instead
        std::int32_t close;
        std::vector<WebView> views;
    } steps[] = {
        {"open", 101, 0, {101}},
        {"open a second", 102, 0, {101, 102}},
        {"open a third", 103, 0, {101, 102, 103}},
        {"close the middle", 0, 1, {101, 103}},
        {"close the first", 0, 0, {103}},
        {"close the last one left", 0, 0, {}},
        {"open after the last was closed", 104, 0, {104}},
        {"and another", 105, 0, {104, 105}},
    };
    for (const auto& step : steps) {
        if (step.open != 0)
            EXPECT_GE(browser.AddTab(step.open), 0) << step.step;
        else
            clsWKE.CloseTab(step.close);
        EXPECT_EQ(clsWKE.Views, step.views) << step.step;
        EXPECT_EQ(TabCount, static_cast<std::int32_t>(step.views.size())) << step.step;
        ExpectListsHoldTabCount(step.step);
        EXPECT_EQ(CloseButtonsInTabControl().size(), step.views.size()) << step.step;
    }
}

TEST(OpeningTab, EngineMakingNoViewLeavesNoTab)
{
    for (int open : {0, 1}) {
        SCOPED_TRACE(std::to_string(open) + " tab(s) open before");
        Browser browser;
        if (open == 1) {
            ASSERT_EQ(browser.AddTab(101), 0);
        }
        const std::vector<WebView> views = clsWKE.Views;
        const std::vector<HWND> buttons = CloseButtons;
        browser.engine().calls.clear();
        TraceCapture trace;

        EXPECT_EQ(browser.AddTab(0), -1);   // the engine answers 0

        EXPECT_EQ(TabCount, open);
        EXPECT_EQ(TabItemCount(), open);
        EXPECT_EQ(clsWKE.Views, views);
        EXPECT_EQ(CloseButtons, buttons);
        EXPECT_EQ(clsWKE.Titles.size(), views.size());
        EXPECT_EQ(clsWKE.URLs.size(), views.size());
        EXPECT_EQ(clsWKE.ViewWindows.size(), views.size());
        EXPECT_EQ(CloseButtonsInTabControl().size(), static_cast<std::size_t>(open));
        EXPECT_EQ(clsWKE.CurrentIndex(), open == 1 ? 0 : -1);
        EXPECT_CALLS(browser.engine(), {{"wkeCreateWebWindow", {0, 0, 0, 0, 1200, 700}}});
        const std::vector<std::string> lines = trace.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "AddWKE --> the engine made no view, no tab opened"),
                  lines.end())
            << trace.bytes();
    }
}

// ---- Closing tabs -----------------------------------------------------------

void Displace(HWND button)
{
    SetWindowPos(button, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Place AtItem(int index)
{
    RECT item = TabItemRect(index);
    return {item.right - 25, item.top + 2, 20, 20};
}

// A close can move the row as well as the later items: the buttons of
// every tab left are placed again, also when the last tab closes.
TEST(ClosingTab, EveryButtonLeftIsPlacedAgain)
{
    const struct {
        const char* name;
        std::int32_t close;
    } cases[] = {
        {"the middle of three", 1},
        {"the first of three", 0},
        {"the last of three", 2},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        for (WebView view : {101u, 102u, 103u})
            browser.AddTab(view);
        for (HWND button : CloseButtons)
            Displace(button);
        HWND closed = CloseButtons[check.close];

        clsWKE.CloseTab(check.close);

        EXPECT_FALSE(IsWindow(closed));
        ASSERT_EQ(CloseButtons.size(), 2u);
        for (int index = 0; index < 2; ++index) {
            EXPECT_EQ(PlaceInParent(CloseButtons[index]), AtItem(index)) << "button " << index;
        }
    }
}

TEST(ClosingTab, TheOnlyTabResetsCaptionAndAddressBox)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    HWND viewWindow = clsWKE.ViewWindows[0];
    HWND button = CloseButtons[0];
    SetWindowTextA(browser.window(), "Example Domain");
    SetWindowTextA(AddressBoxHandle, "http://example.com/");
    browser.engine().calls.clear();
    TraceCapture trace;

    clsWKE.CloseTab(0);

    EXPECT_CALLS(browser.engine(), {{"wkeIsLoadComplete", {101}}, {"wkeDestroyWebWindow", {101}}});
    EXPECT_EQ(trace.bytes(), "");
    EXPECT_EQ(TabCount, 0);
    EXPECT_EQ(TabItemCount(), 0);
    EXPECT_TRUE(clsWKE.Titles.empty());
    EXPECT_TRUE(clsWKE.URLs.empty());
    EXPECT_TRUE(clsWKE.Views.empty());
    EXPECT_TRUE(clsWKE.ViewWindows.empty());
    EXPECT_TRUE(CloseButtons.empty());
    EXPECT_FALSE(IsWindow(viewWindow));
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(WindowText(browser.window()), "Pelitravion");
    EXPECT_EQ(WindowText(AddressBoxHandle), "");
}

TEST(ClosingTab, StopsALoadBeforeDestroyingTheView)
{
    const struct {
        const char* name;
        WkeBool loadComplete;
        std::vector<EngineCall> calls;
    } cases[] = {
        {"loading", 0, {{"wkeIsLoadComplete", {101}}, {"wkeStopLoading", {101}}, {"wkeDestroyWebWindow", {101}}}},
        {"loaded", 1, {{"wkeIsLoadComplete", {101}}, {"wkeDestroyWebWindow", {101}}}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        ASSERT_EQ(browser.AddTab(101), 0);
        browser.engine().loadComplete = check.loadComplete;
        browser.engine().calls.clear();
        clsWKE.CloseTab(0);
        EXPECT_CALLS(browser.engine(), check.calls);
    }
}

TEST(ClosingTab, OutOfRangeOrAlreadyClosingDoesNothing)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);
    browser.engine().calls.clear();
    clsWKE.CloseTab(2);
    clsWKE.CloseTab(-1);
    EXPECT_CALLS(browser.engine(), {});
    EXPECT_EQ(TabCount, 2);

    // A second close of the same tab from inside the first finds it closing.
    int reentered = 0;
    browser.engine().during["wkeDestroyWebWindow"] = [&](const EngineCall&) {
        ++reentered;
        clsWKE.CloseTab(1);
    };
    clsWKE.CloseTab(1);
    EXPECT_EQ(reentered, 1);
    EXPECT_CALLS(browser.engine(), {{"wkeIsLoadComplete", {102}}, {"wkeDestroyWebWindow", {102}}});
    EXPECT_EQ(TabCount, 1);
    EXPECT_EQ(clsWKE.Views, std::vector<WebView>{101});
    ExpectListsHoldTabCount("after the close");
}

TEST(ClosingTab, NotificationsArrivingDuringTheClose)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);
    SetWindowTextA(browser.window(), "Second page");
    FakeEngine& engine = browser.engine();
    const EngineString lateTitle = engine.MakeString("Late title");
    const EngineString otherTitle = engine.MakeString("Other");

    // For the closing view: ignored, the engine is not even asked the text.
    engine.during["wkeStopLoading"] = [&](const EngineCall&) { engine.urlHandler(102, 0); };
    engine.during["wkeDestroyWebWindow"] = [&](const EngineCall&) {
        engine.titleHandler(102, 0, lateTitle);
        EXPECT_EQ(engine.createViewHandler(102, 0, 0, engine.MakeString("http://popup.example/")), 0u);
        // For the other view: handled on the lists as they stand.
        engine.titleHandler(101, 0, otherTitle);
    };
    engine.loadComplete = 0;
    engine.calls.clear();
    clsWKE.CloseTab(1);

    EXPECT_CALLS(engine, {
        {"wkeIsLoadComplete", {102}},
        {"wkeStopLoading", {102}},
        {"wkeDestroyWebWindow", {102}},
        {"wkeGetString", {otherTitle}},
    });
    EXPECT_EQ(TabCount, 1);
    ExpectListsHoldTabCount("after the close");
    EXPECT_EQ(clsWKE.Views, std::vector<WebView>{101});
    EXPECT_EQ(clsWKE.Titles, std::vector<std::string>{"Other"});
    EXPECT_EQ(TabItemText(0), "Other");
    EXPECT_EQ(PlaceInParent(CloseButtons[0]), AtItem(0));
    // The tab left is shown in the closed one's place.
    EXPECT_EQ(clsWKE.CurrentIndex(), 0);
    EXPECT_EQ(WindowText(browser.window()), "Other");
}

TEST(ClosingTab, NewWindowRequestDuringTheCloseOpensItsTabInPlace)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);
    FakeEngine& engine = browser.engine();
    engine.viewsToCreate.push_back(103);
    engine.during["wkeDestroyWebWindow"] = [&](const EngineCall&) {
        engine.createViewHandler(101, 0, 0, engine.MakeString("http://popup.example/"));
    };
    clsWKE.CloseTab(1);

    EXPECT_EQ(TabCount, 2);
    ExpectListsHoldTabCount("after the close");
    EXPECT_EQ(clsWKE.Views, (std::vector<WebView>{101, 103}));
    EXPECT_EQ(clsWKE.URLs, (std::vector<std::string>{"", "http://popup.example/"}));
    EXPECT_EQ(TabItemText(1), kLoadingGbk + kFiveSpaces);
    for (int index = 0; index < 2; ++index)
        EXPECT_EQ(PlaceInParent(CloseButtons[index]), AtItem(index)) << index;
}

// ---- Disposing --------------------------------------------------------------

TEST(DisposingTabs, EverythingGoesAndTheEngineIsNoLongerReady)
{
    for (int open : {0, 2}) {
        SCOPED_TRACE(std::to_string(open) + " tab(s) open");
        Browser browser;
        std::vector<HWND> windows;
        for (int index = 0; index < open; ++index) {
            browser.AddTab(101 + index);
            windows.push_back(clsWKE.ViewWindows[index]);
            windows.push_back(CloseButtons[index]);
        }
        const std::size_t buttonSlots = CloseButtons.size();
        browser.engine().loadComplete = 0;
        browser.engine().calls.clear();
        TraceCapture trace;

        clsWKE.Dispose();

        EXPECT_EQ(trace.bytes(), Line(Cell("clsWKE.Dispose()") + Signed(open)));
        EXPECT_EQ(WKEReady, 0);
        EXPECT_CALLS(browser.engine(), {});   // neither stops nor destroys views
        EXPECT_EQ(TabCount, 0);
        EXPECT_EQ(TabItemCount(), 0);
        EXPECT_EQ(clsWKE.Titles, std::vector<std::string>{""});
        EXPECT_EQ(clsWKE.URLs, std::vector<std::string>{""});
        EXPECT_EQ(clsWKE.Views, std::vector<WebView>{0});
        EXPECT_EQ(clsWKE.ViewWindows, std::vector<HWND>{nullptr});
        EXPECT_EQ(CloseButtons, std::vector<HWND>(buttonSlots, nullptr));
        for (HWND window : windows)
            EXPECT_FALSE(IsWindow(window));

        // No tab can be opened any more.
        browser.engine().viewsToCreate.push_back(201);
        EXPECT_EQ(browser.AddTab(201), -1);
        clsWKE.AddWKE(kNewTabGbk, "http://a.example/");
        EXPECT_CALLS(browser.engine(), {});
        EXPECT_EQ(TabItemCount(), 0);
    }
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
