// What the engine tells the browser about its views: a title, an address,
// a request for a new window, each for the tab that holds the view, and
// nothing once the tabs are disposed of.
#include <gtest/gtest.h>

#include "engine/wke_binding.h"
#include "tabs/notifications.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/controls.h"
#include "ui/handlers.h"

#include <commctrl.h>

#include <functional>

namespace {

// Two bytes for one character: the expected texts here are GBK, while the engine's strings are
// made from UTF-8.
const std::string kZhong = "\xD6\xD0";   // 中 in GBK
const std::string kTwoDots = "..";

// Joins whole copies, so a two-byte GBK character is never split; a count of zero or less gives an
// empty string.
std::string Repeat(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// ---- Title notifications ----------------------------------------------------

std::string TitleTrace(WebView view, std::uint32_t param, EngineString title)
{
    // Both handles are printed as signed 32-bit numbers and the parameter between them as
    // unsigned, so a title of 0xFFFFFFFE reads -2 while a parameter of 0xFFFFFFFF reads
    // 4294967295.
    return Line(Cell("HandleWKETitleChange-->") + Cell(Signed(static_cast<std::int32_t>(view))) +
                Cell(std::to_string(param)) + Signed(static_cast<std::int32_t>(title)));
}

// One title sent for one view, with the three texts it may change. They are kept apart because the
// list holds the title whole, the caption follows the current tab only, and the item may show a
// shortened form.
struct TitleCase {
    const char* name;
    WebView view;          // 101 is tab 0, 102 the current tab 1
    const char* utf8;
    std::string stored;    // in Titles
    std::string caption;   // the window's caption afterwards
    std::string itemText;
};

TEST(TitleNotification, StoresShowsAndCutsTheTitle)
{
    const std::string zhongWen = "\xD6\xD0\xCE\xC4";   // 中文
    // The cut counts characters, not bytes: nine Chinese characters (18 bytes) keep eight (16
    // bytes) before the dots, just as "Example Domain" keeps "Example ". A title short enough to
    // stay whole, such as "Other", gets neither dots nor trailing spaces. An empty title blanks
    // the item but puts "Pelitravion" in the caption, and a character outside GBK becomes a single
    // question mark.
    const TitleCase cases[] = {
        {"current tab", 102, "Example Domain", "Example Domain", "Example Domain",
         "Example " + kTwoDots + kFiveSpaces},
        {"another tab", 101, "Other", "Other", "Before", "Other"},
        {"empty title for the current tab", 102, "", "", "Pelitravion", ""},
        {"Chinese title", 102, "\xE4\xB8\xAD\xE6\x96\x87", zhongWen, zhongWen, zhongWen},
        {"a character GBK lacks", 102, "a\xE4\xB8\xAD\xE0\xB8\x81" "b", "a\xD6\xD0?b", "a\xD6\xD0?b", "a\xD6\xD0?b"},
        {"9 Chinese characters", 102,
         "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD",
         Repeat(kZhong, 9), Repeat(kZhong, 9), Repeat(kZhong, 8) + kTwoDots + kFiveSpaces},
    };
    for (const TitleCase& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        browser.AddTab(101);
        browser.AddTab(102);
        // A known caption, so that a title for the tab in the background can be seen to leave it
        // alone.
        SetWindowTextA(browser.window(), "Before");
        // The buttons are first pushed away from their items; finding them in place afterwards
        // then proves that the notification itself moved them.
        for (HWND button : CloseButtons)
            SetWindowPos(button, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        FakeEngine& engine = browser.engine();
        ASSERT_NE(engine.titleHandler, nullptr);
        const EngineString title = engine.MakeString(check.utf8);
        // Opening the two tabs made engine calls of its own; they must not count in the exact
        // comparison below.
        engine.calls.clear();
        TraceCapture trace;

        // Goes through the pointer the browser registered with the engine, so the registration is
        // tested along with the handler.
        engine.titleHandler(check.view, 0, title);

        EXPECT_EQ(trace.bytes(), TitleTrace(check.view, 0, title));
        EXPECT_CALLS(engine, {{"wkeGetString", {title}}});
        EXPECT_EQ(WindowText(browser.window()), check.caption);
        const int index = check.view == 101 ? 0 : 1;
        EXPECT_EQ(clsWKE.Titles[index], check.stored);
        // With two tabs, 1 - index is the other one: its stored title must still be the empty
        // string it was opened with.
        EXPECT_EQ(clsWKE.Titles[1 - index], "");
        EXPECT_EQ(TabItemText(index), check.itemText);
        // Every button goes to its item: the later items moved with this
        // one, and the row may have scrolled.
        for (int tab = 0; tab < 2; ++tab) {
            RECT item = TabItemRect(tab);
            // The button is 20 wide and starts 25 left of the item's right edge, which leaves a
            // gap of 5: an item ending at 120 has its button from 95 to 115.
            EXPECT_EQ(PlaceInParent(CloseButtons[tab]), (Placement{item.right - 25, item.top + 2, 20, 20}))
                << "tab " << tab;
        }
        EXPECT_EQ(TabItemText(1 - index), kNewTabGbk + kFiveSpaces);
    }
}

// The cut belongs to the tab item alone. Were the shortened text stored instead, picking the tab
// again would put the dots in the caption.
TEST(TitleNotification, StoredWholeWhileTheItemShowsTheCut)
{
    Browser browser;
    browser.AddTab(101);
    const std::string title = "A rather long page title";
    browser.engine().titleHandler(101, 0, browser.engine().MakeString(title.c_str()));
    EXPECT_EQ(clsWKE.Titles, std::vector<std::string>{title});
    EXPECT_EQ(WindowText(browser.window()), title);
    EXPECT_EQ(TabItemText(0), "A rather" + kTwoDots + kFiveSpaces);
    // Selecting the tab again shows the whole title in the caption.
    SetWindowTextA(browser.window(), "");
    // The caption was blanked just before, so the whole title can only come back from the stored
    // list.
    clsWKE.ChangeChildWindow();
    EXPECT_EQ(WindowText(browser.window()), title);
}

// The trace line is written before the view is looked up, so it appears even when no tab matches;
// the title string is read only after a match, hence the empty call lists.
TEST(TitleNotification, IgnoredForViewsNoOpenTabHoldsButAlwaysTraced)
{
    Browser browser;
    browser.AddTab(101);
    SetWindowTextA(browser.window(), "Before");
    FakeEngine& engine = browser.engine();
    // The middle row pins the number formats: 0x80000001 is printed as -2147483647, while the
    // parameter keeps its full unsigned value. Non-negative handles carry a leading blank in place
    // of the sign.
    const struct {
        const char* name;
        WebView view;
        std::uint32_t param;
        EngineString title;
        std::string trace;
    } cases[] = {
        {"unknown view", 999, 0, 0x1234, Cell("HandleWKETitleChange-->") + Cell(" 999") + Cell("0") + " 4660"},
        {"numbers at their limits", 0x80000001u, 0xFFFFFFFFu, 0xFFFFFFFEu,
         Cell("HandleWKETitleChange-->") + Cell("-2147483647") + Cell("4294967295") + "-2"},
        {"no view", 0, 0, 0x10, Cell("HandleWKETitleChange-->") + Cell(" 0") + Cell("0") + " 16"},
    };
    for (const auto& check : cases) {
        engine.calls.clear();
        TraceCapture trace;
        // The title is never read, so these handles need not be real.
        HandleWKETitleChange(check.view, check.param, check.title);
        EXPECT_EQ(trace.bytes(), Line(check.trace)) << check.name;
        EXPECT_CALLS(engine, {});
        EXPECT_EQ(clsWKE.Titles, std::vector<std::string>{""}) << check.name;
        EXPECT_EQ(TabItemText(0), kNewTabGbk + kFiveSpaces) << check.name;
        EXPECT_EQ(WindowText(browser.window()), "Before") << check.name;
    }

    // A tab being closed holds 0 in place of its view.
    clsWKE.Views[0] = 0;
    engine.calls.clear();
    // View 101 is no longer in the list, so its late title finds no tab.
    HandleWKETitleChange(101, 0, engine.MakeString("Late"));
    // Here the view does equal the entry, 0 against 0, yet it must not match: 0 marks a closing
    // tab and is never a view to look up.
    HandleWKETitleChange(0, 0, engine.MakeString("Late"));
    EXPECT_CALLS(engine, {});
    EXPECT_EQ(clsWKE.Titles, std::vector<std::string>{""});
    // The tab gets its view back before the fixture is torn down.
    clsWKE.Views[0] = 101;
}

// ---- Address notifications --------------------------------------------------

TEST(AddressNotification, StoresTheEnginesAddressAndShowsItForTheCurrentTab)
{
    // The notification carries no address, so the handler has to ask the engine with wkeGetURL,
    // and only for a view that a tab holds. The answer is stored in GBK for that tab; the address
    // box changes only if the tab is current.
    const struct {
        const char* name;
        WebView view;
        std::vector<std::string> urls;
        std::string box;
        std::vector<EngineCall> calls;
    } cases[] = {
        {"current tab", 102, {"", "http://\xD6\xD0.example/"}, "http://\xD6\xD0.example/", {{"wkeGetURL", {102}}}},
        {"another tab", 101, {"http://\xD6\xD0.example/", ""}, "typed", {{"wkeGetURL", {101}}}},
        {"unknown view", 999, {"", ""}, "typed", {}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        browser.AddTab(101);
        browser.AddTab(102);
        // Text set this way does not count as the user typing, so the current tab's address may
        // replace it; the next test sends real keys instead.
        SetWindowTextA(AddressBoxHandle, "typed");
        FakeEngine& engine = browser.engine();
        engine.urls[check.view] = "http://\xE4\xB8\xAD.example/";
        engine.calls.clear();
        TraceCapture trace;
        ASSERT_NE(engine.urlHandler, nullptr);

        engine.urlHandler(check.view, 0);

        EXPECT_CALLS(engine, check.calls);
        EXPECT_EQ(clsWKE.URLs, check.urls);
        EXPECT_EQ(WindowText(AddressBoxHandle), check.box);
        // Unlike a title, an address notification leaves no line in the trace.
        EXPECT_EQ(trace.bytes(), "");
    }
}

// A page changing its address many times a second must not overwrite what
// the user is typing; the box follows the page again once they load it,
// leave the box or pick a tab.
TEST(AddressNotification, LeavesWhatTheUserIsTypingAlone)
{
    // Three ways in which typing ends. Each must let the page's next address into the box again.
    const struct {
        const char* name;
        std::function<void(Browser&)> then;
    } endings[] = {
        {"loading what was typed", [](Browser&) { FRMBROWSER_GOBUTTON_BN_CLICKED(); }},
        {"leaving the box", [](Browser&) { SendMessageA(AddressBoxHandle, WM_KILLFOCUS, 0, 0); }},
        {"picking a tab", [](Browser&) {
             // Goes to the first tab and back, calling the selection handler after each step,
             // because the address sent next is for view 102 and shows only while its tab is
             // current.
             SelectTab(0);
             FRMBROWSER_TABCONTROL1_TCN_SELCHANGE();
             SelectTab(1);
             FRMBROWSER_TABCONTROL1_TCN_SELCHANGE();
         }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        Browser browser;
        FakeEngine& engine = browser.engine();
        ASSERT_EQ(browser.AddTab(101), 0);
        ASSERT_EQ(browser.AddTab(102), 1);
        engine.urls[102] = "http://127.0.0.1/first";
        // Before any key is pressed the box follows the page, which shows that the later refusal
        // comes from the typing.
        engine.urlHandler(102, 0);
        ASSERT_EQ(WindowText(AddressBoxHandle), "http://127.0.0.1/first");
        // The user types over it, a key at a time.
        SendMessageA(AddressBoxHandle, EM_SETSEL, 0, -1);
        // WM_CHAR reaches the edit control as a keystroke would. The whole text was selected just
        // before, so the first key replaces the old address.
        for (char key : std::string("typed"))
            SendMessageA(AddressBoxHandle, WM_CHAR, static_cast<WPARAM>(key), 1);
        ASSERT_EQ(WindowText(AddressBoxHandle), "typed");

        engine.urls[102] = "http://127.0.0.1/second";
        engine.urlHandler(102, 0);
        EXPECT_EQ(WindowText(AddressBoxHandle), "typed");
        // Only the box is held back. The list takes the new address at once, so the tab's record
        // stays current while the user types.
        EXPECT_EQ(clsWKE.URLs[1], "http://127.0.0.1/second");

        ending.then(browser);
        engine.urls[102] = "http://127.0.0.1/third";
        engine.urlHandler(102, 0);
        EXPECT_EQ(WindowText(AddressBoxHandle), "http://127.0.0.1/third");
    }
}

TEST(AddressNotification, AnotherTabsAddressShowsWhenItIsPicked)
{
    Browser browser;
    browser.AddTab(101);
    browser.AddTab(102);
    browser.engine().urls[101] = "http://first.example/";
    browser.engine().urlHandler(101, 0);
    // View 102 was opened last and is current, so the address of view 101 is stored without being
    // shown.
    EXPECT_EQ(WindowText(AddressBoxHandle), "");
    // On a tab control without button style, moving the focus also changes the selection and sends
    // the selection notifications, as a click would; TCM_SETCURSEL would send none.
    SendMessageA(TabControlHandle, TCM_SETCURFOCUS, 0, 0);
    PumpPendingMessages();
    EXPECT_EQ(clsWKE.CurrentIndex(), 0);
    EXPECT_EQ(WindowText(AddressBoxHandle), "http://first.example/");
}

// ---- New-window requests ----------------------------------------------------

TEST(NewWindowRequest, OpensTheAddressInOneNewSelectedTab)
{
    Browser browser;
    browser.AddTab(101);
    browser.AddTab(102);
    // Starts from the first tab, so that the new tab has to take the selection from a tab that is
    // not its neighbour.
    SelectTab(0);
    clsWKE.ChangeChildWindow();
    FakeEngine& engine = browser.engine();
    // Queues the view the fake engine hands out at the next creation.
    engine.viewsToCreate.push_back(103);
    const EngineString address = engine.MakeString("http://popup.example/");
    engine.calls.clear();
    ASSERT_NE(engine.createViewHandler, nullptr);

    // The handler answers 0 although it opens a tab: the new page is loaded by the browser's own
    // wkeLoadURL call, not through a view handed back.
    EXPECT_EQ(engine.createViewHandler(101, 0, 0, address), 0u);

    // The order matters: the address is read first, then the tab is opened completely, and the
    // load comes last, when the new view is already bound and shown.
    std::vector<EngineCall> calls = {{"wkeGetString", {address}}};
    for (const EngineCall& call : OpenCalls(103))
        calls.push_back(call);
    calls.push_back({"wkeLoadURL", {103}, "http://popup.example/"});
    EXPECT_CALLS(engine, calls);
    EXPECT_EQ(clsWKE.Views, (std::vector<WebView>{101, 102, 103}));
    EXPECT_EQ(clsWKE.CurrentIndex(), 2);
    // The address is recorded by the load itself; no address notification has arrived for view
    // 103.
    EXPECT_EQ(clsWKE.URLs, (std::vector<std::string>{"", "", "http://popup.example/"}));
    EXPECT_EQ(TabItemText(2), kLoadingGbk + kFiveSpaces);
    EXPECT_EQ(TabItemText(0), kNewTabGbk + kFiveSpaces);
    EXPECT_TRUE(IsWindowVisible(clsWKE.ViewWindows[2]));
    EXPECT_FALSE(IsWindowVisible(clsWKE.ViewWindows[0]));
    EXPECT_EQ(WindowText(AddressBoxHandle), "http://popup.example/");
}

TEST(NewWindowRequest, FromAViewNoTabHoldsOpensNothing)
{
    Browser browser;
    browser.AddTab(101);
    FakeEngine& engine = browser.engine();
    // A view is ready to be handed out, so a tab opened by mistake would succeed and show up in
    // the count.
    engine.viewsToCreate.push_back(103);
    engine.calls.clear();
    EXPECT_EQ(HandleWKECreateView(999, 0, 0, engine.MakeString("http://popup.example/")), 0u);
    EXPECT_CALLS(engine, {});
    EXPECT_EQ(TabCount, 1);
}

// ---- After Dispose ----------------------------------------------------------

TEST(Notifications, DoNothingOnceTheTabsAreDisposed)
{
    Browser browser;
    browser.AddTab(101);
    FakeEngine& engine = browser.engine();
    // The three pointers are copied while the tabs are open, to be called after Dispose as an
    // engine still holding them might do.
    WkeTitleChangedHandler title = engine.titleHandler;
    WkeURLChangedHandler address = engine.urlHandler;
    WkeCreateViewHandler createView = engine.createViewHandler;
    clsWKE.Dispose();
    engine.viewsToCreate.push_back(102);
    engine.calls.clear();
    TraceCapture trace;

    title(101, 0, engine.MakeString("Late"));
    address(101, 0);
    EXPECT_EQ(createView(101, 0, 0, engine.MakeString("http://popup.example/")), 0u);

    // Even the title's trace line, otherwise written for unknown views too, is gone after Dispose.
    EXPECT_EQ(trace.bytes(), "");
    EXPECT_CALLS(engine, {});
    EXPECT_EQ(TabCount, 0);
    EXPECT_EQ(TabItemCount(), 0);
}

// ---- Close buttons after a title --------------------------------------------

// Every open tab's close button at its own item: right - 25, top + 2.
void ExpectEveryCloseButtonAtItsItem(const char* when)
{
    // Guards the indexing below. It needs at least one open tab: before the first one opens, the
    // list holds a single null entry while TabCount is 0.
    ASSERT_EQ(CloseButtons.size(), static_cast<std::size_t>(TabCount)) << when;
    for (std::int32_t tab = 0; tab < TabCount; ++tab) {
        RECT item = TabItemRect(tab);
        EXPECT_EQ(PlaceInParent(CloseButtons[tab]), (Placement{item.right - 25, item.top + 2, 20, 20}))
            << when << ", tab " << tab;
    }
}

// A wider or narrower caption moves the items after it; a button left
// behind would sit over its neighbour's item and close the wrong tab.
TEST(CloseButtons, FollowTheirItemsWhenAnEarlierCaptionChangesWidth)
{
    Browser browser;
    browser.AddTab(101);
    browser.AddTab(102);
    browser.AddTab(103);
    FakeEngine& engine = browser.engine();
    ASSERT_NE(engine.titleHandler, nullptr);

    // Cut to "A page t.." plus five spaces, which still changes the first item's width and so
    // shifts the two after it.
    engine.titleHandler(101, 0, engine.MakeString("A page title much wider than the first caption"));
    ExpectEveryCloseButtonAtItsItem("after a wide title for the first tab");
    // Now the middle item shrinks to "ab" and the third moves left, while the first stays where it
    // is.
    engine.titleHandler(102, 0, engine.MakeString("ab"));
    ExpectEveryCloseButtonAtItsItem("after a narrow title for the middle tab");

    // Loading through GO has to keep the buttons in place as well, with no title notification to
    // trigger the move.
    SelectTab(0);
    SetWindowTextA(AddressBoxHandle, "http://127.0.0.1/next");
    FRMBROWSER_GOBUTTON_BN_CLICKED();
    ExpectEveryCloseButtonAtItsItem("after loading into the first tab");
}

}  // namespace
