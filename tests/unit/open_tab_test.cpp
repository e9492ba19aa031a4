// Opening a tab: the engine calls in their order, the trace, the new item
// with its close button and page, and an engine that makes no view.
#include <gtest/gtest.h>

#include "tabs/notifications.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/tab_invariants.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/controls.h"

#include <algorithm>

namespace {

// The list of calls is compared whole, so a stray wkeLoadURL would fail the test. The three
// handlers are registered before the window is fetched and shown, so a notification sent while it
// is being shown already finds them.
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

    // Item positions depend on the font and theme, so the expected trace is built from the
    // rectangle measured after opening.
    const RECT item = TabItemRect(0);
    const HWND viewWindow = clsWKE.ViewWindows[0];
    // Columns are 14 characters wide, and a text ending exactly on a column boundary is followed
    // by a whole blank column: "TabChildCount:" has 14 characters, hence the 14 spaces. "NewURL"
    // has 6 and gets 8, with the empty address after it. The LoadURL line is traced although no
    // load reaches the engine.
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
    // Counted in bytes: 6 for the GBK caption and 5 for the trailing spaces.
    EXPECT_EQ(TabItemText(0).size(), 11u);
    EXPECT_EQ(clsWKE.CurrentIndex(), 0);
    // The stored title is empty although the item shows a caption; that caption is only a
    // placeholder and never enters the list.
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
    // The bits are WS_CHILD, WS_VISIBLE and WS_BORDER. They are masked, so other style bits may be
    // set as well.
    EXPECT_EQ(buttonStyle & 0x50800000u, 0x50800000u) << std::hex << buttonStyle;
    EXPECT_EQ(GetWindowLongA(button, GWL_EXSTYLE), 0);
    EXPECT_EQ(GetDlgCtrlID(button), 0);
    EXPECT_EQ(GetParent(button), TabControlHandle);
    const RECT item = TabItemRect(0);
    EXPECT_EQ(PlaceInParent(button), (Placement{item.right - 25, item.top + 2, 20, 20}));
    // Looks at the windows really present in the tab control, so a second button missing from the
    // list would be noticed.
    EXPECT_EQ(CloseButtonsInTabControl(), std::vector<HWND>{button});

    // The view's window, made a child on the page.
    HWND viewWindow = clsWKE.ViewWindows[0];
    ASSERT_TRUE(IsWindow(viewWindow));
    EXPECT_EQ(viewWindow, browser.engine().viewWindows[101]);
    // Compared whole, unlike the button's style: WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS and
    // WS_CLIPCHILDREN and nothing else, so no frame or caption of a top-level window may remain.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(viewWindow, GWL_STYLE)), 0x56000000u);
    EXPECT_EQ(GetParent(viewWindow), TabControlHandle);
    RECT client = {};
    GetClientRect(TabControlHandle, &client);
    const Placement page = PageRectFromClient(client);
    EXPECT_EQ(clsWKE.PageRect.x, page.x);
    EXPECT_EQ(clsWKE.PageRect.width, page.width);
    // Position and size, not corners: a client area of 800 x 600 gives a page at 2, 30 that is 794
    // wide and 567 high, ending at 796, 597.
    EXPECT_EQ(PlaceInParent(viewWindow), (Placement{2, 30, client.right - 6, client.bottom - 33}));
    EXPECT_TRUE(IsWindowVisible(viewWindow));
    // With no title yet, the window shows the program's name.
    EXPECT_EQ(WindowText(browser.window()), "Pelitravion");
    EXPECT_EQ(WindowText(AddressBoxHandle), "");
}

TEST(OpeningTab, AppendedAfterTheOthersAndSelectedWhateverWasCurrent)
{
    Browser browser;
    for (WebView view : {101u, 102u, 103u})
        browser.AddTab(view);
    // The first tab is made current, so inserting next to the current tab would give index 1
    // instead of 3.
    SelectTab(0);
    TraceCapture trace;
    ASSERT_EQ(browser.AddTab(104), 3);
    EXPECT_EQ(clsWKE.CurrentIndex(), 3);
    EXPECT_EQ(clsWKE.Views, (std::vector<WebView>{101, 102, 103, 104}));
    ASSERT_GE(trace.lines().size(), 2u);
    // "Tab 3 Position-->" has 17 characters and is padded to the next column boundary, 28.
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
    // The button list differs from the others here: it starts with one null entry instead of being
    // empty.
    EXPECT_EQ(CloseButtons, std::vector<HWND>{nullptr});
    // The index to close refers to the tabs as they stand at that step: once the middle one is
    // gone, index 0 of {101, 103} is view 101, and then 103 is index 0.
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
    // One browser goes through all the steps, so each depends on what the earlier ones left
    // behind, including opening again after the last tab was closed.
    for (const auto& step : steps) {
        if (step.open != 0)
            EXPECT_GE(browser.AddTab(step.open), 0) << step.step;
        else
            clsWKE.CloseTab(step.close);
        EXPECT_EQ(clsWKE.Views, step.views) << step.step;
        EXPECT_EQ(TabCount, static_cast<std::int32_t>(step.views.size())) << step.step;
        ExpectListsHoldTabCount(step.step);
        // Counts real windows: a closed tab's button must be gone from the control, not just from
        // the list.
        EXPECT_EQ(CloseButtonsInTabControl().size(), step.views.size()) << step.step;
    }
}

TEST(OpeningTab, EngineMakingNoViewLeavesNoTab)
{
    // Run with no tab as well as with one, because the button list then holds its single null
    // entry, which a failed opening must leave as it is.
    for (int open : {0, 1}) {
        SCOPED_TRACE(std::to_string(open) + " tab(s) open before");
        Browser browser;
        if (open == 1) {
            ASSERT_EQ(browser.AddTab(101), 0);
        }
        // Copies taken beforehand, so the lists can be compared entry by entry and not only by
        // length.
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
        // The tab that was current stays selected; with no tabs, the index is -1.
        EXPECT_EQ(clsWKE.CurrentIndex(), open == 1 ? 0 : -1);
        // Opening stops right after the failed creation: no handler is registered and no window is
        // requested for view 0.
        EXPECT_CALLS(browser.engine(), {{"wkeCreateWebWindow", {0, 0, 0, 0, 1200, 700}}});
        const std::vector<std::string> lines = trace.lines();
        // Searched for anywhere in the trace, so the test does not depend on which lines come
        // before it.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "AddWKE --> the engine made no view, no tab opened"),
                  lines.end())
            << trace.bytes();
    }
}

}  // namespace
