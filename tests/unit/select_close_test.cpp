// Closing a tab and disposing of them all, and the tab row as a user meets
// it: every "X" on its own item whatever moves the row (closes, a narrower
// or wider window, scrolling), and closing the tab being shown shows
// another one, exactly as a click on it would.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/message_recorder.h"
#include "tests/unit/support/screen_pixels.h"
#include "tests/unit/support/tab_invariants.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/controls.h"
#include "ui/handlers.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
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

// ---- Scrolling the tab row --------------------------------------------------

HWND VisibleScrollArrows()
{
    for (HWND child = GetWindow(TabControlHandle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == "msctls_updown32" && IsWindowVisible(child))
            return child;
    }
    return nullptr;
}

// The item's rectangle, and whether the row shows the item. Wine's tab
// control answers FALSE for an item outside the row, and for one scrolled
// off its left end gives an empty rectangle, on which a button check would
// pass whatever the button did.
bool ShownItemRect(int tab, RECT* item)
{
    *item = {};
    return SendMessageA(TabControlHandle, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(item)) != 0;
}

// Every button of an item the row shows sits at its item; every other
// button stays clear of the row, where a click would close the wrong tab.
void ExpectButtonsAtShownItems(const char* when)
{
    EXPECT_EQ(CloseButtons.size(), static_cast<std::size_t>(TabCount)) << when;
    RECT row = {};
    GetClientRect(TabControlHandle, &row);
    for (std::int32_t tab = 0; tab < TabCount && static_cast<std::size_t>(tab) < CloseButtons.size(); ++tab) {
        const Placement place = PlaceInParent(CloseButtons[tab]);
        RECT item = {};
        if (ShownItemRect(tab, &item)) {
            EXPECT_EQ(place, (Placement{item.right - 25, item.top + 2, 20, 20})) << when << ", tab " << tab;
        } else {
            EXPECT_TRUE(place.x + place.width <= 0 || place.x >= row.right)
                << when << ", tab " << tab << " is off the row, its button is at " << place;
        }
    }
}

// The tab row's scroll arrows move the items; the buttons go with them.
TEST(CloseButtons, FollowTheTabRowWhenItScrolls)
{
    Browser browser;
    HWND arrows = nullptr;
    for (WebView view = 101; view < 181 && arrows == nullptr; ++view) {
        browser.AddTab(view);
        arrows = VisibleScrollArrows();
    }
    ASSERT_NE(arrows, nullptr) << "the tab row never scrolled";
    browser.AddTab(190);
    browser.AddTab(191);
    RECT item = {};
    ASSERT_FALSE(ShownItemRect(0, &item) && item.left >= 0) << "the first tab is still in the row";
    ASSERT_TRUE(ShownItemRect(TabCount - 1, &item)) << "the newest tab is not in the row";
    ExpectButtonsAtShownItems("after opening tabs past the row's end");

    // Back to the first tab, as a drag of the arrows' thumb does. Wine's
    // row moves one item a message towards the position asked.
    for (std::int32_t step = 0; step < TabCount && !(ShownItemRect(0, &item) && item.left >= 0); ++step) {
        SendMessageA(TabControlHandle, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                     reinterpret_cast<LPARAM>(arrows));
        PumpPendingMessages();
    }
    ASSERT_TRUE(ShownItemRect(0, &item) && item.left >= 0) << "the row did not scroll back to the first tab";
    ExpectButtonsAtShownItems("after scrolling the row back");
}

// ---- What an Add repaints ---------------------------------------------------

// The tab row as it shows, the "X" buttons on it included: the tab
// control's client area down to the bottom of its items, read back from
// the window. The page border below is left out: Wine's themed tab control
// draws it a grey level lighter or darker depending on how much of it one
// paint covers, with or without this program.
std::vector<std::uint32_t> TabRowPixels(int height = TabItemRect(clsWKE.CurrentIndex()).bottom)
{
    RECT client = {};
    GetClientRect(TabControlHandle, &client);
    // Without DCX_CLIPCHILDREN: what the buttons show is read as well.
    HDC window = GetDCEx(TabControlHandle, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    std::vector<std::uint32_t> pixels = PixelsFrom(window, RECT{0, 0, client.right, height});
    ReleaseDC(TabControlHandle, window);
    return pixels;
}

std::size_t PixelsUnlike(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& repainted)
{
    if (shown.size() != repainted.size())
        return std::max(shown.size(), repainted.size());
    std::size_t unlike = 0;
    for (std::size_t at = 0; at < shown.size(); ++at)
        unlike += (shown[at] & 0x00FFFFFF) != (repainted[at] & 0x00FFFFFF);
    return unlike;
}

// Handles every queued message, keeping the tab invariants as
// PumpKeepingTheInvariants does, and counts the paints of each window.
::testing::AssertionResult PumpCountingPaints(std::map<HWND, int>* paints)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_PAINT)
            ++(*paints)[message.hwnd];
        ProcessLoopMessage(message);
        if (message.message == WM_PAINT && GetQueueStatus(QS_ALLINPUT) != 0)
            continue;
        const std::string broken = BrokenTabInvariants();
        if (!broken.empty())
            return ::testing::AssertionFailure() << "after message 0x" << std::hex << message.message << std::dec
                                                 << ":\n" << broken;
    }
    return ::testing::AssertionSuccess();
}

// One Add with tabs already open: a button moves only when its item moved,
// and repaints only when it moved or the item under it changed its look
// (the new tab, and the one that was selected). The tab row paints once,
// and what shows afterwards is what a full repaint of the row shows: no
// button or scroll arrow left stale, none painted over.
TEST(TabRow, AnAddMovesAndRepaintsOnlyWhatChanged)
{
    const struct {
        const char* name;
        int tabsBefore;
        bool rowScrolls;
    } cases[] = {
        {"the first tab", 0, false},
        {"a row with room", 12, false},
        {"a full row that scrolls", 40, true},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        for (int tab = 0; tab < check.tabsBefore; ++tab)
            ASSERT_GE(browser.AddTab(101 + tab), 0);
        std::map<HWND, int> paints;
        ASSERT_TRUE(PumpCountingPaints(&paints)) << "opening the tabs before";
        const std::vector<HWND> buttonsBefore = CloseButtons;
        std::vector<Placement> placesBefore;
        for (int tab = 0; tab < check.tabsBefore; ++tab)
            placesBefore.push_back(PlaceInParent(buttonsBefore[tab]));
        const RECT lastItemBefore = TabItemRect(check.tabsBefore - 1);

        MessageRecorder recorder;
        for (int tab = 0; tab < check.tabsBefore; ++tab)
            recorder.Watch(buttonsBefore[tab], "button " + std::to_string(tab), {WM_WINDOWPOSCHANGED});
        ASSERT_EQ(browser.AddTab(500), check.tabsBefore);
        std::vector<ExpectedMessage> expectedMoves;
        std::set<HWND> mayRepaint = {CloseButtons[check.tabsBefore]};
        if (check.tabsBefore > 0)
            mayRepaint.insert(CloseButtons[check.tabsBefore - 1]);
        for (int tab = 0; tab < check.tabsBefore; ++tab) {
            if (!(PlaceInParent(CloseButtons[tab]) == placesBefore[tab])) {
                expectedMoves.push_back({"button " + std::to_string(tab), WM_WINDOWPOSCHANGED});
                mayRepaint.insert(CloseButtons[tab]);
            }
        }
        EXPECT_MESSAGES(recorder, expectedMoves);
        const RECT lastItemAfter = TabItemRect(check.tabsBefore - 1);
        EXPECT_EQ(!EqualRect(&lastItemBefore, &lastItemAfter) && check.tabsBefore > 0, check.rowScrolls)
            << "the row " << (check.rowScrolls ? "did not scroll" : "scrolled");

        paints.clear();
        ASSERT_TRUE(PumpCountingPaints(&paints)) << "after the Add";
        EXPECT_EQ(paints[TabControlHandle], 1) << "paints of the tab row";
        for (const auto& painted : paints) {
            if (ClassOf(painted.first) != "Button" || GetParent(painted.first) != TabControlHandle)
                continue;
            const auto tab = std::find(CloseButtons.begin(), CloseButtons.end(), painted.first) - CloseButtons.begin();
            EXPECT_TRUE(mayRepaint.count(painted.first)) << "the button of tab " << tab << " repainted";
            EXPECT_EQ(painted.second, 1) << "paints of the button of tab " << tab;
        }
        EXPECT_EQ(paints[CloseButtons[check.tabsBefore]], 1) << "the new tab's button";

        const std::vector<std::uint32_t> shown = TabRowPixels();
        RedrawWindow(TabControlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const std::vector<std::uint32_t> repainted = TabRowPixels();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(PixelsUnlike(shown, repainted), 0u) << "pixels of the row that a full repaint changes";
    }
}

// Closing the last tab leaves the tab control as a full repaint draws it
// with no item: its page then starts where the row stood, and none of the
// row's old look may stay beside where the last item was.
TEST(TabRow, ClosingTheLastTabLeavesWhatAFullRepaintShows)
{
    Browser browser;
    ASSERT_GE(browser.AddTab(101), 0);
    std::map<HWND, int> paints;
    ASSERT_TRUE(PumpCountingPaints(&paints)) << "opening the tab";
    const int rowHeight = TabItemRect(0).bottom + 2;

    clsWKE.CloseTab(0);
    ASSERT_TRUE(PumpCountingPaints(&paints)) << "closing the tab";
    const std::vector<std::uint32_t> shown = TabRowPixels(rowHeight);
    RedrawWindow(TabControlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const std::vector<std::uint32_t> repainted = TabRowPixels(rowHeight);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(PixelsUnlike(shown, repainted), 0u) << "pixels of the former row that a full repaint changes";
}

// A page's new title renames its tab: the buttons of the tabs it moved
// move and repaint, the renamed tab's repaints, and no other; the row
// paints once and shows what a full repaint shows.
TEST(TabRow, ANewTitleRepaintsOnlyTheTabsItMoved)
{
    const struct {
        const char* name;
        int renamed;
        const char* title;
    } cases[] = {
        {"the last tab", 11, "A much longer title"},
        {"the first tab, moving all after it", 0, "A much longer title"},
        {"a middle tab, narrower", 5, "A"},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        for (int tab = 0; tab < 12; ++tab)
            ASSERT_GE(browser.AddTab(101 + tab), 0);
        std::map<HWND, int> paints;
        ASSERT_TRUE(PumpCountingPaints(&paints)) << "opening the tabs";
        std::vector<Placement> placesBefore;
        for (HWND button : CloseButtons)
            placesBefore.push_back(PlaceInParent(button));

        FakeEngine& engine = browser.engine();
        engine.titleHandler(101 + check.renamed, 0, engine.MakeString(check.title));
        std::set<HWND> mayRepaint = {CloseButtons[check.renamed]};
        for (std::size_t tab = 0; tab < CloseButtons.size(); ++tab) {
            if (!(PlaceInParent(CloseButtons[tab]) == placesBefore[tab]))
                mayRepaint.insert(CloseButtons[tab]);
        }

        paints.clear();
        ASSERT_TRUE(PumpCountingPaints(&paints)) << "after the new title";
        EXPECT_EQ(paints[TabControlHandle], 1) << "paints of the tab row";
        for (const auto& painted : paints) {
            if (ClassOf(painted.first) != "Button" || GetParent(painted.first) != TabControlHandle)
                continue;
            const auto tab = std::find(CloseButtons.begin(), CloseButtons.end(), painted.first) - CloseButtons.begin();
            EXPECT_TRUE(mayRepaint.count(painted.first)) << "the button of tab " << tab << " repainted";
        }
        const std::vector<std::uint32_t> shown = TabRowPixels();
        RedrawWindow(TabControlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const std::vector<std::uint32_t> repainted = TabRowPixels();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(PixelsUnlike(shown, repainted), 0u) << "pixels of the row that a full repaint changes";
    }
}

// ---- Closing tabs -----------------------------------------------------------

void Displace(HWND button)
{
    SetWindowPos(button, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Placement AtItem(int index)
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

}  // namespace
