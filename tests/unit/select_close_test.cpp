// The tab row as a user meets it: every "X" on its own item whatever moves
// the row (closes, a narrower or wider window, scrolling), and closing the
// tab being shown shows another one, exactly as a click on it would.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/tab_invariants.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/controls.h"
#include "ui/handlers.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Handles every queued message through the main loop's own step and checks
// the tab set after each one (painting, which moves nothing and makes most
// of the messages, only once the queue is empty); the first broken
// invariant names the message.
::testing::AssertionResult PumpKeepingTheInvariants()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ProcessLoopMessage(message);
        if (message.message == WM_PAINT && GetQueueStatus(QS_ALLINPUT) != 0)
            continue;
        const std::string broken = BrokenTabInvariants();
        if (!broken.empty()) {
            return ::testing::AssertionFailure() << "after message 0x" << std::hex << message.message << std::dec
                                                 << " with " << TabCount << " tabs open:\n" << broken;
        }
    }
    return ::testing::AssertionSuccess();
}

// A left-button press on a window, as the mouse delivers it.
void PressOn(HWND window)
{
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
}

// The topmost child of the tab control at the middle of where item index's
// "X" belongs: what a user's press there lands on.
HWND ButtonDrawnOverItem(int index)
{
    RECT item = {};
    if (!SendMessageA(TabControlHandle, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    POINT centre = CloseButtonOrigin(item);
    centre.x += kCloseButtonSize / 2;
    centre.y += kCloseButtonSize / 2;
    HWND found = ChildWindowFromPointEx(TabControlHandle, centre, CWP_SKIPINVISIBLE);
    return found == TabControlHandle ? nullptr : found;
}

void ShowMainWindow(HWND window, int command)
{
    ShowWindow(window, command);
}

// Closes tab 0 with a press on what is drawn over its "X": exactly that tab
// goes.
void PressOverTheFirstItemClosesTheFirstTab()
{
    ASSERT_GT(TabCount, 1);
    const std::vector<WebView> before = OpenViews();
    HWND button = ButtonDrawnOverItem(0);
    ASSERT_NE(button, nullptr) << "nothing is drawn over item 0's close button";
    ASSERT_EQ(button, CloseButtons[0]) << "the button over item 0 is tab "
                                       << (std::find(CloseButtons.begin(), CloseButtons.end(), button) -
                                           CloseButtons.begin());
    PressOn(button);
    ASSERT_TRUE(PumpKeepingTheInvariants());
    const std::vector<WebView> expected(before.begin() + 1, before.end());
    EXPECT_EQ(OpenViews(), expected);
}

TEST(TabRow, EveryCloseButtonStaysOnItsItemThroughClosesAndResizes)
{
    Browser browser;
    // Opened in one go: every tab control change repaints all the "X"
    // buttons on it, which costs more than everything else here.
    for (WebView view = 101; view <= 140; ++view)
        ASSERT_GE(browser.AddTab(view), 0);
    ASSERT_TRUE(PumpKeepingTheInvariants()) << "after opening 40 tabs";
    // The last twenty, one by one, by presses on their "X".
    for (int closed = 0; closed < 20; ++closed) {
        PressOn(CloseButtons[TabCount - 1]);
        ASSERT_TRUE(PumpKeepingTheInvariants()) << "closing tab " << TabCount;
    }
    ASSERT_EQ(TabCount, 20);
    ShowMainWindow(browser.window(), SW_RESTORE);
    ASSERT_TRUE(PumpKeepingTheInvariants()) << "restoring the window";
    ShowMainWindow(browser.window(), SW_MAXIMIZE);
    ASSERT_TRUE(PumpKeepingTheInvariants()) << "maximising the window";
    PressOverTheFirstItemClosesTheFirstTab();
}

TEST(TabRow, WideningTheWindowKeepsEveryCloseButtonOnItsItem)
{
    Browser browser;
    ShowMainWindow(browser.window(), SW_RESTORE);
    ASSERT_TRUE(PumpKeepingTheInvariants());
    for (WebView view = 101; view <= 116; ++view) {
        ASSERT_GE(browser.AddTab(view), 0);
        ASSERT_TRUE(PumpKeepingTheInvariants()) << "opening view " << view;
    }
    ShowMainWindow(browser.window(), SW_MAXIMIZE);
    ASSERT_TRUE(PumpKeepingTheInvariants()) << "maximising the window";
    PressOverTheFirstItemClosesTheFirstTab();
    ShowMainWindow(browser.window(), SW_RESTORE);
    ASSERT_TRUE(PumpKeepingTheInvariants()) << "restoring the window again";
}

// ---- Closing the tab being shown ----------------------------------------------

struct ShownTabClose {
    const char* name;
    int tabs;
    int current;
    int closed;
    int shownAfter;   // -1: the current tab stays as it was
};

// Titles "Page 0", "Page 1", ...; addresses http://page-N.example/.
void OpenTitledTabs(Browser& browser, int tabs)
{
    FakeEngine& engine = browser.engine();
    for (int tab = 0; tab < tabs; ++tab) {
        const WebView view = 101 + tab;
        ASSERT_EQ(browser.AddTab(view), tab);
        engine.titleHandler(view, 0, engine.MakeString(("Page " + std::to_string(tab)).c_str()));
        clsWKE.URLs[tab] = "http://page-" + std::to_string(tab) + ".example/";
    }
}

// What a click on item index would show and write, for comparison.
std::string TraceOfAClickOn(int index)
{
    TraceCapture trace;
    SelectTab(index);
    NMHDR header = {TabControlHandle, static_cast<UINT_PTR>(GetDlgCtrlID(TabControlHandle)),
                    static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(MainWindowHandle, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    return trace.bytes();
}

TEST(ClosingTheShownTab, ShowsTheTabNowInItsPlaceAsAClickWould)
{
    const ShownTabClose cases[] = {
        {"the first of three", 3, 0, 0, 0},
        {"the middle of three", 3, 1, 1, 1},
        {"the last of three: the new last one", 3, 2, 2, 1},
        {"one of two", 2, 0, 0, 0},
        {"another tab than the current one", 3, 2, 0, -1},
        {"a later tab than the current one", 3, 0, 2, -1},
    };
    for (const ShownTabClose& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        OpenTitledTabs(browser, check.tabs);
        SelectTab(check.current);
        clsWKE.ChangeChildWindow();
        const std::string captionBefore = WindowText(browser.window());
        const std::string addressBefore = WindowText(AddressBoxHandle);
        TraceCapture trace;
        PressOn(CloseButtons[check.closed]);
        ASSERT_TRUE(PumpKeepingTheInvariants());

        ASSERT_EQ(TabCount, check.tabs - 1);
        if (check.shownAfter < 0) {
            const int stillCurrent = check.current - (check.closed < check.current ? 1 : 0);
            EXPECT_EQ(clsWKE.CurrentIndex(), stillCurrent);
            EXPECT_EQ(trace.bytes(), "");
            EXPECT_EQ(WindowText(browser.window()), captionBefore);
            EXPECT_EQ(WindowText(AddressBoxHandle), addressBefore);
            continue;
        }
        const int shown = check.shownAfter;
        std::vector<WebView> viewsLeft;
        for (int tab = 0; tab < check.tabs; ++tab) {
            if (tab != check.closed)
                viewsLeft.push_back(101 + tab);
        }
        EXPECT_EQ(clsWKE.CurrentIndex(), shown);
        EXPECT_TRUE(IsWindowVisible(clsWKE.ViewWindows[shown]));
        EXPECT_EQ(WindowText(browser.window()), clsWKE.Titles[shown]);
        EXPECT_EQ(WindowText(AddressBoxHandle), clsWKE.URLs[shown]);
        EXPECT_EQ(OpenViews(), viewsLeft);
        // What a user's click on that tab writes, now.
        const std::string closeTrace = trace.bytes();
        EXPECT_EQ(closeTrace, TraceOfAClickOn(shown));
        EXPECT_EQ(closeTrace.compare(0, 21, "ChangeChildWindow-->" + std::to_string(shown)), 0) << closeTrace;

        // GO now loads into the tab shown, as it does after a click.
        browser.engine().calls.clear();
        SetWindowTextA(AddressBoxHandle, "http://typed.example/");
        FRMBROWSER_GOBUTTON_BN_CLICKED();
        EXPECT_EQ(TabCount, check.tabs - 1);
        EXPECT_EQ(std::count(browser.engine().calls.begin(), browser.engine().calls.end(),
                             EngineCall("wkeLoadURL", {clsWKE.Views[shown]}, "http://typed.example/")),
                  1);
    }
}

TEST(ClosingTheShownTab, TheLastTabLeavesTheDefaultCaptionAndAnEmptyBox)
{
    Browser browser;
    OpenTitledTabs(browser, 1);
    clsWKE.ChangeChildWindow();
    ASSERT_EQ(WindowText(browser.window()), "Page 0");
    TraceCapture trace;
    PressOn(CloseButtons[0]);
    ASSERT_TRUE(PumpKeepingTheInvariants());
    EXPECT_EQ(TabCount, 0);
    EXPECT_EQ(clsWKE.CurrentIndex(), -1);
    EXPECT_EQ(trace.bytes(), "");
    EXPECT_EQ(WindowText(browser.window()), "Pelitravion");
    EXPECT_EQ(WindowText(AddressBoxHandle), "");
}

}  // namespace

namespace {

// The tab control's client width, and whether item index lies in its row.
bool ItemShows(int index)
{
    RECT client = {};
    GetClientRect(TabControlHandle, &client);
    RECT item = {};
    if (!SendMessageA(TabControlHandle, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)))
        return false;
    return item.left >= 0 && item.right <= client.right;
}

TEST(TabRow, TheSelectedTabShowsAfterClosesFromAScrolledRow)
{
    Browser browser;
    for (WebView view = 101; view <= 140; ++view)
        ASSERT_GE(browser.AddTab(view), 0);
    ASSERT_TRUE(PumpKeepingTheInvariants());
    ASSERT_TRUE(ItemShows(39)) << "the row did not scroll to the last tab";
    ASSERT_FALSE(ItemShows(0)) << "the row never had to scroll";
    while (TabCount > 1) {
        PressOn(CloseButtons[TabCount - 1]);
        ASSERT_TRUE(PumpKeepingTheInvariants());
        const int current = clsWKE.CurrentIndex();
        ASSERT_GE(current, 0);
        EXPECT_TRUE(ItemShows(current)) << "tab " << current << " of " << TabCount << " is selected but not shown";
        if (::testing::Test::HasFailure())
            break;
    }
}

}  // namespace
