// Opening tabs through the toolbar and closing them with their "X", in the
// real program, read back through the probe engine's snapshot.
#include <gtest/gtest.h>

#include "tests/program/support/browser_driver.h"
#include "tests/program/support/browser_facts.h"

namespace {

// Width and height alike: ExpectCloseButtonOnEveryTab compares both sides of a button with this
// one number.
constexpr int kCloseButtonSize = 20;
// The middle of a 20 by 20 button. It is given together with the button's own window, so the same
// point serves whichever tab is pressed; a different kCloseButtonSize must still leave it inside.
const POINT kInsideCloseButton = {10, 10};

// The page fills the tab control's client area less 2 pixels on the left,
// 30 at the top (the tab row), 4 on the right and 3 at the bottom.
Box PageOf(const BrowserSnapshot& snapshot)
{
    // Compared with view rectangles whose parent is the tab control, so the result starts from
    // that control's corner and not from the main window's.
    const SnapshotChild* tabControl = snapshot.Child(kTabControlID);
    Box page;
    // A snapshot without a tab control gives the default Box rather than a read through a null
    // pointer.
    if (tabControl == nullptr)
        return page;
    page.left = 2;
    page.top = 30;
    // The margins are taken off the control's size, not its position. A control of 1000 by 600
    // gives left 2, top 30, right 996 and bottom 597, a page of 994 by 567.
    page.right = tabControl->rect.Width() - 4;
    page.bottom = tabControl->rect.Height() - 3;
    return page;
}

// The view's number is part of the text, so a caption or tab item shows which page it came from:
// view 3 gives "Page 3".
std::string PageTitle(WebView view) { return "Page " + std::to_string(view); }
std::string PageAddress(WebView view) { return "http://127.0.0.1/page" + std::to_string(view); }

// Every tab has its close button where it belongs, and there are no others.
void ExpectCloseButtonOnEveryTab(const BrowserSnapshot& snapshot)
{
    // The loop below finds a button for each tab, but would not notice one left over from a closed
    // tab. Equal counts rule that out.
    EXPECT_EQ(snapshot.closeButtons.size(), snapshot.tabs.size());
    for (std::size_t tab = 0; tab < snapshot.tabs.size(); ++tab) {
        const SnapshotCloseButton* button = snapshot.CloseButtonOfTab(static_cast<int>(tab));
        // In this helper a failed ASSERT returns to the caller, which carries on with its own
        // checks. The null test has to come before the reads of button below.
        ASSERT_NE(button, nullptr) << "no close button at the place of tab " << tab << " " << snapshot.tabs[tab].rect;
        EXPECT_EQ(button->text, "X");
        EXPECT_TRUE(button->visible);
        EXPECT_EQ(button->rect.Width(), kCloseButtonSize);
        EXPECT_EQ(button->rect.Height(), kCloseButtonSize);
    }
}

TEST(Tabs, AddOnTheToolbarOpensATabWithItsCloseButtonAndPage)
{
    constexpr int kTabsToOpen = 3;
    std::vector<BrowserSnapshot> afterAdd;
    ProgramRun run;
    run.engine = "probe";
    // RunProgram calls this while the program is running. It fills afterAdd through the reference
    // capture, and the snapshots are judged once the program has ended.
    run.drive = [&](RunningProgram& program) {
        BrowserDriver browser(program);
        ASSERT_TRUE(browser.Ready());
        for (int tab = 0; tab < kTabsToOpen; ++tab) {
            browser.Command(kAddCommand);
            // One snapshot after each Add, so that each intermediate state can be checked: index 0
            // holds the state with one tab, index 2 the state with three.
            afterAdd.push_back(browser.Snapshot());
        }
        browser.Command(kCloseCommand);
    };
    ProgramResult result = RunProgram(run);
    // A program killed at the deadline has no meaningful exit code and perhaps half a log, so
    // nothing after this is worth checking then.
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);
    // A failed ASSERT inside drive leaves only the lambda, not the test. This check keeps the loop
    // below from indexing snapshots that were not taken.
    ASSERT_EQ(afterAdd.size(), static_cast<std::size_t>(kTabsToOpen));

    for (int opened = 1; opened <= kTabsToOpen; ++opened) {
        SCOPED_TRACE("after Add number " + std::to_string(opened));
        const BrowserSnapshot& snapshot = afterAdd[opened - 1];
        EXPECT_EQ(snapshot.tabCount, opened);
        // Tabs count from 0 and views from 1: after the second Add the selected tab is 1 and the
        // visible view is 2.
        EXPECT_EQ(snapshot.selectedTab, opened - 1);
        EXPECT_EQ(snapshot.TabTexts(), std::vector<std::string>(opened, kNewTabItem));
        ExpectCloseButtonOnEveryTab(snapshot);
        // Only the new tab's page shows, on the page area of the tab control.
        EXPECT_EQ(snapshot.VisibleViews(), std::vector<WebView>{static_cast<WebView>(opened)});
        // Hidden pages are checked too: a page keeps its parent and its place when another tab
        // covers it.
        for (const SnapshotView& view : snapshot.views) {
            EXPECT_EQ(view.parent, "tabcontrol") << "view " << view.number;
            EXPECT_EQ(view.rect, PageOf(snapshot)) << "view " << view.number;
        }
        EXPECT_EQ(snapshot.caption, kDefaultCaption);
        ASSERT_NE(snapshot.Child(kAddressBoxID), nullptr);
        EXPECT_EQ(snapshot.Child(kAddressBoxID)->text, "");
    }
    // An empty tab loads nothing.
    EXPECT_EQ(CountLines(result.engineLog, "wkeCreateWebWindow 0 0 0 0 1200 700"), kTabsToOpen);
    EXPECT_EQ(CountLinesStartingWith(result.engineLog, "wkeLoadURL"), 0);
    // Standard output is kept byte for byte, so the text is given as the bytes the program writes,
    // whatever the encoding of this source.
    EXPECT_EQ(CountLines(result.output, "AddWKE(\xD0\xC2\xB1\xEA\xC7\xA9)"), kTabsToOpen);
    // DisposeLine takes the number of tabs still open at the close, here 3, and must be the last
    // thing printed.
    EXPECT_TRUE(EndsWith(result.output, DisposeLine(kTabsToOpen))) << result.output;
}

// One run of the program: the tabs to open, the one whose "X" is pressed, and the state expected
// after it. pressedTab counts from 0 while the view lists count from 1, so pressing tab 1 removes
// view 2.
struct CloseCase {
    const char* name;
    int tabsOpen;
    int pressedTab;
    bool stillLoading;   // what wkeIsLoadComplete answers
    std::vector<WebView> remainingViews;
    // An index after the closed tab's removal, or -1 when no tab is left.
    int selectedAfter;
    std::vector<WebView> visibleAfter;
    std::string captionAfter;
    std::string addressAfter;
};

// Each tab's page reported its title and address, the last tab is current;
// then the "X" of one tab is pressed.
TEST(Tabs, APressOnATabsCloseButtonClosesExactlyThatTab)
{
    // With three tabs open the last one, index 2, is current. Closing tab 0 leaves views 2 and 3:
    // view 3 stays visible, but its index drops from 2 to 1. Closing tab 2 also ends at index 1,
    // this time with view 2 showing.
    const CloseCase cases[] = {
        // Closing another tab changes neither the caption nor the address.
        {"the first tab, not current", 3, 0, false, {2, 3}, 1, {3}, PageTitle(3), PageAddress(3)},
        {"a middle tab, not current, still loading", 3, 1, true, {1, 3}, 1, {3}, PageTitle(3), PageAddress(3)},
        // The tab now last is shown instead, with its caption and address.
        {"the current tab", 3, 2, false, {1, 2}, 1, {2}, PageTitle(2), PageAddress(2)},
        {"the only tab", 1, 0, false, {}, -1, {}, kDefaultCaption, ""},
    };
    // A new program for each case, so its views count from 1 again and its log holds this case
    // alone.
    for (const CloseCase& close : cases) {
        SCOPED_TRACE(close.name);
        BrowserSnapshot after;
        ProgramRun run;
        run.engine = "probe";
        run.drive = [&](RunningProgram& program) {
            BrowserDriver browser(program);
            ASSERT_TRUE(browser.Ready());
            // The view's number is known in advance, as the first Add makes view 1, the second
            // view 2. Title and address can therefore be fired without taking a snapshot first.
            for (WebView view = 1; view <= static_cast<WebView>(close.tabsOpen); ++view) {
                browser.Command(kAddCommand);
                browser.FireTitle(view, PageTitle(view));
                browser.FireURL(view, PageAddress(view));
            }
            // Has to be set before the press, because the expected number of wkeStopLoading lines
            // depends on this answer.
            if (close.stillLoading) {
                EXPECT_EQ(browser.Ask("answer loadcomplete 0"), "ok");
            }
            // Taken for the button's window handle, and to show that the buttons were in place
            // before the press.
            BrowserSnapshot before = browser.Snapshot();
            ExpectCloseButtonOnEveryTab(before);
            const SnapshotCloseButton* button = before.CloseButtonOfTab(close.pressedTab);
            ASSERT_NE(button, nullptr);
            browser.Click(button->window, kInsideCloseButton);
            after = browser.Snapshot();
            browser.Command(kCloseCommand);
        };
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0u);

        std::vector<WebView> remaining;
        std::vector<std::string> remainingItems;
        for (const SnapshotView& view : after.views)
            remaining.push_back(view.number);
        // The expected tab texts follow from the remaining views: {1, 3} gives "Page 1" and "Page
        // 3". Both comparisons below include the order.
        for (WebView view : close.remainingViews)
            remainingItems.push_back(PageTitle(view));
        EXPECT_EQ(remaining, close.remainingViews);
        EXPECT_EQ(after.TabTexts(), remainingItems);
        EXPECT_EQ(after.tabCount, static_cast<int>(close.remainingViews.size()));
        EXPECT_EQ(after.selectedTab, close.selectedAfter);
        EXPECT_EQ(after.VisibleViews(), close.visibleAfter);
        EXPECT_EQ(after.caption, close.captionAfter);
        ASSERT_NE(after.Child(kAddressBoxID), nullptr);
        EXPECT_EQ(after.Child(kAddressBoxID)->text, close.addressAfter);
        // The buttons of the tabs after the closed one followed their items.
        ExpectCloseButtonOnEveryTab(after);

        // From tab index to view number: pressing tab 1 must destroy view "2".
        const std::string closedView = std::to_string(close.pressedTab + 1);
        // The two counts together demand one destroy call, for the right view. As the log runs on
        // to the program's end, the tabs still open at the close must add no such line.
        EXPECT_EQ(CountLinesStartingWith(result.engineLog, "wkeDestroyWebWindow"), 1);
        EXPECT_EQ(CountLines(result.engineLog, "wkeDestroyWebWindow " + closedView), 1);
        // A page that has finished loading is destroyed without a stop call; one still loading
        // gets a single call.
        EXPECT_EQ(CountLines(result.engineLog, "wkeStopLoading " + closedView), close.stillLoading ? 1 : 0);
        EXPECT_TRUE(EndsWith(result.output, DisposeLine(static_cast<int>(close.remainingViews.size()))));
    }
}

// The press reaches its window as before: a press on a tab's item selects
// that tab, one on a page or the address box changes nothing.
TEST(Tabs, APressAnywhereElseIsDispatchedAndClosesNothing)
{
    std::vector<BrowserSnapshot> afterPresses;
    ProgramRun run;
    run.engine = "probe";
    run.drive = [&](RunningProgram& program) {
        BrowserDriver browser(program);
        ASSERT_TRUE(browser.Ready());
        browser.Command(kAddCommand);
        browser.Command(kAddCommand);
        // Supplies the handles and the item rectangle for all three presses. firstItem below
        // refers into it, so it has to outlive them.
        BrowserSnapshot start = browser.Snapshot();
        ASSERT_EQ(start.tabs.size(), 2u);
        ASSERT_EQ(start.views.size(), 2u);
        const SnapshotChild* addressBox = start.Child(kAddressBoxID);
        ASSERT_NE(addressBox, nullptr);
        HWND tabControl = GetDlgItem(browser.MainWindow(), kTabControlID);
        ASSERT_NE(tabControl, nullptr);
        const Box& firstItem = start.tabs[0].rect;

        // The second tab was opened last, so views[1] is the page on show.
        browser.Click(start.views[1].window, POINT{50, 50});
        afterPresses.push_back(browser.Snapshot());
        browser.Click(GetDlgItem(browser.MainWindow(), kAddressBoxID), POINT{10, 10});
        afterPresses.push_back(browser.Snapshot());
        // Well left of the first tab's "X".
        browser.Click(tabControl, POINT{firstItem.left + 8, (firstItem.top + firstItem.bottom) / 2});
        afterPresses.push_back(browser.Snapshot());
        browser.Command(kCloseCommand);
    };
    ProgramResult result = RunProgram(run);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);
    // Guards the indexing of expected below in case drive stopped early.
    ASSERT_EQ(afterPresses.size(), 3u);

    // The presses build on one another. The first two must leave tab 1 with view 2, and the third
    // then moves to tab 0 with view 1; the press that changes the selection comes last, so the
    // earlier ones have a fixed state to compare with.
    const struct {
        const char* press;
        int selected;
        WebView visible;
    } expected[] = {
        {"on the current page", 1, 2},
        {"on the address box", 1, 2},
        {"on the first tab's item", 0, 1},
    };
    for (std::size_t index = 0; index < afterPresses.size(); ++index) {
        SCOPED_TRACE(std::string("after the press ") + expected[index].press);
        const BrowserSnapshot& snapshot = afterPresses[index];
        EXPECT_EQ(snapshot.tabCount, 2);
        // Both pages still exist although one of them is hidden.
        EXPECT_EQ(snapshot.views.size(), 2u);
        EXPECT_EQ(snapshot.selectedTab, expected[index].selected);
        EXPECT_EQ(snapshot.VisibleViews(), std::vector<WebView>{expected[index].visible});
        ExpectCloseButtonOnEveryTab(snapshot);
    }
    EXPECT_EQ(CountLinesStartingWith(result.engineLog, "wkeDestroyWebWindow"), 0);
    EXPECT_TRUE(EndsWith(result.output, DisposeLine(2)));
}

}  // namespace
