#include <gtest/gtest.h>

#include "engine/wke_binding.h"
#include "tabs/captions.h"
#include "tabs/notifications.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/handlers.h"

#include <commctrl.h>

#include <algorithm>
#include <clocale>

#include <functional>

namespace {

const std::string kZhong = "\xD6\xD0";   // 中 in GBK
const std::string kTwoDots = "..";

std::string Repeat(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// ---- Caption width and cut --------------------------------------------------

TEST(TabCaptions, TextWidthCountsHalfUnitsForHighBytesAndRoundsHalvesToEven)
{
    const struct {
        const char* name;
        std::string text;
        std::int32_t width;
    } cases[] = {
        {"empty", "", 0},
        {"8 letters", "abcdefgh", 8},
        {"9 letters", "abcdefghi", 9},
        {"8 GBK characters", Repeat(kZhong, 8), 8},
        {"9 GBK characters", Repeat(kZhong, 9), 9},
        {"8.5 rounds down to 8", "abcdefgh\xD6", 8},
        {"9.5 rounds up to 10", "abcdefghi\xD6", 10},
        {"0.5 rounds to 0", "\xD6", 0},
        {"1.5 rounds to 2", "a\xD6", 2},
    };
    for (const auto& check : cases)
        EXPECT_EQ(TextWidth(check.text), check.width) << check.name;
}

TEST(TabCaptions, MidByWidthKeepsTheBytesBetweenTwoWidthPositions)
{
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"9 letters", "abcdefghi", "abcdefgh"},
        {"exactly 8 letters", "abcdefgh", "abcdefgh"},
        {"9 GBK characters", Repeat(kZhong, 9), Repeat(kZhong, 8)},
        {"a letter then GBK", "a" + Repeat(kZhong, 8), "a" + Repeat(kZhong, 7)},
        {"GBK ending on the limit", "abcdefg" + kZhong + "x", "abcdefg" + kZhong},
        {"a letter would pass the limit", "abcdefg\xD6" "hi", "abcdefg\xD6"},
        {"high byte then low byte first", "\xD6" "abcdefghij", ""},
        {"empty", "", ""},
        {"never reaches the last position", "abc", ""},
    };
    for (const auto& check : cases)
        EXPECT_EQ(MidByWidth(check.text, 1, 8), check.kept) << check.name;
}

TEST(TabCaptions, TitlesWiderThanEightUnitsAreCutAndMarked)
{
    const std::string marked = kTwoDots + kFiveSpaces;
    const struct {
        const char* name;
        std::string title;
        std::string caption;
    } cases[] = {
        {"9 letters", "abcdefghi", "abcdefgh" + marked},
        {"8 letters", "abcdefgh", "abcdefgh"},
        {"8 GBK characters", Repeat(kZhong, 8), Repeat(kZhong, 8)},
        {"9 GBK characters", Repeat(kZhong, 9), Repeat(kZhong, 8) + marked},
        {"width 8.5 stays", "abcdefgh\xD6", "abcdefgh\xD6"},
        {"high byte then low byte first", "\xD6" "abcdefghij", marked},
        {"empty", "", ""},
    };
    for (const auto& check : cases)
        EXPECT_EQ(TabCaptionForTitle(check.title), check.caption) << check.name;
    EXPECT_EQ(TabCaptionForTitle("abcdefghi").size(), 15u);
}

// ---- Navigation commands ----------------------------------------------------

struct NavigationCase {
    const char* name;
    std::function<void()> command;
    std::function<void(FakeEngine&)> answer;
    std::vector<EngineCall> calls;   // on the current tab's view, 102
};

TEST(NavigationCommands, ActOnTheCurrentTabAsTheEngineAnswers)
{
    auto stop = [] { clsWKE.Stop(); };
    auto back = [] { clsWKE.GoBack(); };
    auto forward = [] { clsWKE.GoForward(); };
    auto reload = [] { clsWKE.Reload(); };
    const NavigationCase cases[] = {
        {"Stop while loading", stop, [](FakeEngine& e) { e.loadComplete = 0; },
         {{"wkeIsLoadComplete", {102}}, {"wkeStopLoading", {102}}}},
        {"Stop when loaded", stop, [](FakeEngine& e) { e.loadComplete = 1; }, {{"wkeIsLoadComplete", {102}}}},
        {"Back with history", back, [](FakeEngine& e) { e.canGoBack = 1; },
         {{"wkeCanGoBack", {102}}, {"wkeGoBack", {102}}}},
        {"Back without", back, [](FakeEngine& e) { e.canGoBack = 0; }, {{"wkeCanGoBack", {102}}}},
        {"Back: any nonzero byte is true", back, [](FakeEngine& e) { e.canGoBack = 0x80; },
         {{"wkeCanGoBack", {102}}, {"wkeGoBack", {102}}}},
        {"Forward with history", forward, [](FakeEngine& e) { e.canGoForward = 1; },
         {{"wkeCanGoForward", {102}}, {"wkeGoForward", {102}}}},
        {"Forward without", forward, [](FakeEngine& e) { e.canGoForward = 0; }, {{"wkeCanGoForward", {102}}}},
        {"Reload", reload, [](FakeEngine&) {}, {{"wkeReload", {102}}}},
    };
    for (const NavigationCase& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        browser.AddTab(101);
        browser.AddTab(102);
        check.answer(browser.engine());
        browser.engine().calls.clear();
        TraceCapture trace;

        check.command();

        EXPECT_CALLS(browser.engine(), check.calls);
        EXPECT_EQ(trace.bytes(), "");
        EXPECT_EQ(TabCount, 2);
    }
}

TEST(NavigationCommands, DoNothingWithoutACurrentTab)
{
    const std::function<void()> commands[] = {
        [] { clsWKE.Stop(); }, [] { clsWKE.GoBack(); }, [] { clsWKE.GoForward(); }, [] { clsWKE.Reload(); }};
    for (int tabs : {0, 2}) {
        SCOPED_TRACE(tabs == 0 ? "no tab open" : "tabs open, none selected");
        Browser browser;
        for (int index = 0; index < tabs; ++index)
            browser.AddTab(101 + index);
        SelectTab(-1);
        FakeEngine& engine = browser.engine();
        engine.loadComplete = 0;
        engine.canGoBack = 1;
        engine.canGoForward = 1;
        engine.calls.clear();
        for (const auto& command : commands)
            command();
        EXPECT_CALLS(engine, {});
    }
}

// ---- GO and LoadURL ---------------------------------------------------------

// Types the address into the box and runs the GO handler.
void Go(const std::string& address)
{
    SetWindowTextA(AddressBoxHandle, address.c_str());
    FRMBROWSER_GOBUTTON_BN_CLICKED();
}

std::vector<EngineCall> OpenCalls(WebView view)
{
    return {{"wkeCreateWebWindow", {0, 0, 0, 0, 1200, 700}}, {"wkeOnCreateView", {view, 0}},
            {"wkeOnTitleChanged", {view, 0}}, {"wkeOnURLChanged2", {view, 0}}, {"wkeGetWindowHandle", {view}},
            {"wkeShowWindow", {view, 1}}};
}

TEST(GoButton, WithoutATabOpensOneAndLoadsWhatWasTyped)
{
    const struct {
        const char* name;
        std::string typed;
        bool loads;
    } cases[] = {
        {"an address", "http://example.com/", true},
        {"nothing typed", "", false},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        browser.engine().viewsToCreate.push_back(101);
        browser.engine().calls.clear();
        TraceCapture trace;

        Go(check.typed);

        std::vector<EngineCall> calls = OpenCalls(101);
        if (check.loads)
            calls.push_back({"wkeLoadURL", {101}, check.typed});
        EXPECT_CALLS(browser.engine(), calls);
        ASSERT_EQ(TabCount, 1);
        EXPECT_EQ(TabItemText(0), kLoadingGbk + kFiveSpaces);
        EXPECT_EQ(clsWKE.URLs, std::vector<std::string>{check.typed});
        EXPECT_EQ(clsWKE.CurrentIndex(), 0);
        EXPECT_TRUE(IsWindowVisible(clsWKE.ViewWindows[0]));
        EXPECT_EQ(WindowText(AddressBoxHandle), check.typed);
        const std::vector<std::string> lines = trace.lines();
        ASSERT_GE(lines.size(), 7u);
        EXPECT_EQ(lines[0], "AddWKE(" + kLoadingGbk + ")");
        EXPECT_EQ(lines[5], "LoadURL-->Wait");
        EXPECT_EQ(lines[6], "ChangeChildWindow-->0");
        EXPECT_EQ(lines[lines.size() - 2], check.typed);
    }
}

TEST(GoButton, WithACurrentTabLoadsIntoItsView)
{
    const struct {
        const char* name;
        std::string typed;
        WkeBool loadComplete;
        std::vector<EngineCall> calls;
    } cases[] = {
        {"a load in progress is stopped first", "http://b.example/", 0,
         {{"wkeIsLoadComplete", {102}}, {"wkeStopLoading", {102}}, {"wkeLoadURL", {102}, "http://b.example/"}}},
        {"a finished page", "http://b.example/", 1,
         {{"wkeIsLoadComplete", {102}}, {"wkeLoadURL", {102}, "http://b.example/"}}},
        {"empty text is loaded too", "", 1, {{"wkeIsLoadComplete", {102}}, {"wkeLoadURL", {102}, ""}}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        browser.AddTab(101);
        browser.AddTab(102);
        clsWKE.Titles[1] = "Old title";
        clsWKE.URLs[1] = "http://a.example/";
        SetWindowTextA(browser.window(), "Old title");
        browser.engine().loadComplete = check.loadComplete;
        browser.engine().calls.clear();
        TraceCapture trace;

        Go(check.typed);

        EXPECT_CALLS(browser.engine(), check.calls);
        EXPECT_EQ(trace.bytes(), Line("LoadURL-->Wait"));
        EXPECT_EQ(TabCount, 2);
        EXPECT_EQ(TabItemText(1), kLoadingGbk);
        EXPECT_EQ(TabItemText(0), kNewTabGbk + kFiveSpaces);
        EXPECT_EQ(clsWKE.Titles[1], "Old title");
        EXPECT_EQ(clsWKE.URLs[1], "http://a.example/");
        EXPECT_EQ(WindowText(browser.window()), "Old title");
        EXPECT_EQ(WindowText(AddressBoxHandle), check.typed);
    }
}

TEST(GoButton, TabsOpenButNoneCurrentOpensANewTab)
{
    Browser browser;
    browser.AddTab(101);
    browser.AddTab(102);
    SelectTab(-1);
    browser.engine().viewsToCreate.push_back(103);
    browser.engine().calls.clear();

    Go("http://c.example/");

    std::vector<EngineCall> calls = OpenCalls(103);
    calls.push_back({"wkeLoadURL", {103}, "http://c.example/"});
    EXPECT_CALLS(browser.engine(), calls);
    EXPECT_EQ(clsWKE.Views, (std::vector<WebView>{101, 102, 103}));
    EXPECT_EQ(clsWKE.CurrentIndex(), 2);
    EXPECT_EQ(TabItemText(2), kLoadingGbk + kFiveSpaces);
}

TEST(GoButton, ChineseAddressReachesTheEngineAsUtf8)
{
    const std::string typed = "http://" + kZhong + ".example/";
    const std::string utf8 = "http://\xE4\xB8\xAD.example/";
    for (bool currentTab : {false, true}) {
        SCOPED_TRACE(currentTab ? "into the current tab" : "into a new tab");
        Browser browser;
        if (currentTab)
            browser.AddTab(101);
        else
            browser.engine().viewsToCreate.push_back(101);
        browser.engine().calls.clear();

        Go(typed);

        ASSERT_FALSE(browser.engine().calls.empty());
        const EngineCall& load = browser.engine().calls.back();
        EXPECT_EQ(load, EngineCall("wkeLoadURL", {101}, utf8));
        EXPECT_EQ(clsWKE.URLs[0], currentTab ? "" : typed);
    }
}

// What the user types or pastes reaches the engine whole: a character GBK
// lacks goes percent-encoded in UTF-8, never as "?", which would start a
// query and load another address.
TEST(GoButton, TypedCharactersTheCodePageLacksReachTheEnginePercentEncoded)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    SetWindowTextW(AddressBoxHandle, L"http://127.0.0.1/\x0E01?q=\x4E2D&e=\xD83D\xDE00");
    browser.engine().calls.clear();
    FRMBROWSER_GOBUTTON_BN_CLICKED();
    ASSERT_FALSE(browser.engine().calls.empty());
    EXPECT_EQ(browser.engine().calls.back(),
              EngineCall("wkeLoadURL", {101}, "http://127.0.0.1/%E0%B8%81?q=\xE4\xB8\xAD&e=%F0%9F%98%80"));
}

// An address the engine reported, shown in the address box and loaded again
// with GO, or asked for in a new window, reaches the engine as it came,
// also where the locale's code page is not the system's.
TEST(GoButton, AnAddressShownGoesBackToTheEngineAsItCame)
{
    const char address[] = "http://127.0.0.1/\xE6\x97\xA5\xE6\x9C\xAC?q=\xE4\xB8\xAD";   // 日本, 中
    for (const char* locale : {"", ".932"}) {
        SCOPED_TRACE(*locale ? locale : "the user's locale");
        const std::string previous = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr);
        Browser browser;
        FakeEngine& engine = browser.engine();
        ASSERT_EQ(browser.AddTab(101), 0);
        engine.urls[101] = address;
        engine.urlHandler(101, 0);
        engine.calls.clear();
        FRMBROWSER_GOBUTTON_BN_CLICKED();
        EXPECT_CALLS(engine, {{"wkeIsLoadComplete", {101}}, {"wkeLoadURL", {101}, address}});

        engine.viewsToCreate.push_back(102);
        engine.calls.clear();
        engine.createViewHandler(101, 0, 0, engine.MakeString(address));
        EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), EngineCall("wkeLoadURL", {102}, address)), 1);
        std::setlocale(LC_CTYPE, previous.c_str());
    }
}

// ---- Title notifications ----------------------------------------------------

std::string TitleTrace(WebView view, std::uint32_t param, EngineString title)
{
    return Line(Cell("HandleWKETitleChange-->") + Cell(Signed(static_cast<std::int32_t>(view))) +
                Cell(std::to_string(param)) + Signed(static_cast<std::int32_t>(title)));
}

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
        SetWindowTextA(browser.window(), "Before");
        for (HWND button : CloseButtons)
            SetWindowPos(button, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        FakeEngine& engine = browser.engine();
        ASSERT_NE(engine.titleHandler, nullptr);
        const EngineString title = engine.MakeString(check.utf8);
        engine.calls.clear();
        TraceCapture trace;

        engine.titleHandler(check.view, 0, title);

        EXPECT_EQ(trace.bytes(), TitleTrace(check.view, 0, title));
        EXPECT_CALLS(engine, {{"wkeGetString", {title}}});
        EXPECT_EQ(WindowText(browser.window()), check.caption);
        const int index = check.view == 101 ? 0 : 1;
        EXPECT_EQ(clsWKE.Titles[index], check.stored);
        EXPECT_EQ(clsWKE.Titles[1 - index], "");
        EXPECT_EQ(TabItemText(index), check.itemText);
        // Every button goes to its item: the later items moved with this
        // one, and the row may have scrolled.
        for (int tab = 0; tab < 2; ++tab) {
            RECT item = TabItemRect(tab);
            EXPECT_EQ(PlaceInParent(CloseButtons[tab]), (Place{item.right - 25, item.top + 2, 20, 20}))
                << "tab " << tab;
        }
        EXPECT_EQ(TabItemText(1 - index), kNewTabGbk + kFiveSpaces);
    }
}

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
    clsWKE.ChangeChildWindow();
    EXPECT_EQ(WindowText(browser.window()), title);
}

TEST(TitleNotification, IgnoredForViewsNoOpenTabHoldsButAlwaysTraced)
{
    Browser browser;
    browser.AddTab(101);
    SetWindowTextA(browser.window(), "Before");
    FakeEngine& engine = browser.engine();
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
    HandleWKETitleChange(101, 0, engine.MakeString("Late"));
    HandleWKETitleChange(0, 0, engine.MakeString("Late"));
    EXPECT_CALLS(engine, {});
    EXPECT_EQ(clsWKE.Titles, std::vector<std::string>{""});
    clsWKE.Views[0] = 101;
}

// ---- Address notifications --------------------------------------------------

TEST(AddressNotification, StoresTheEnginesAddressAndShowsItForTheCurrentTab)
{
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
        EXPECT_EQ(trace.bytes(), "");
    }
}

// A page changing its address many times a second must not overwrite what
// the user is typing; the box follows the page again once they load it,
// leave the box or pick a tab.
TEST(AddressNotification, LeavesWhatTheUserIsTypingAlone)
{
    const struct {
        const char* name;
        std::function<void(Browser&)> then;
    } endings[] = {
        {"loading what was typed", [](Browser&) { FRMBROWSER_GOBUTTON_BN_CLICKED(); }},
        {"leaving the box", [](Browser&) { SendMessageA(AddressBoxHandle, WM_KILLFOCUS, 0, 0); }},
        {"picking a tab", [](Browser&) {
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
        engine.urlHandler(102, 0);
        ASSERT_EQ(WindowText(AddressBoxHandle), "http://127.0.0.1/first");
        // The user types over it, a key at a time.
        SendMessageA(AddressBoxHandle, EM_SETSEL, 0, -1);
        for (char key : std::string("typed"))
            SendMessageA(AddressBoxHandle, WM_CHAR, static_cast<WPARAM>(key), 1);
        ASSERT_EQ(WindowText(AddressBoxHandle), "typed");

        engine.urls[102] = "http://127.0.0.1/second";
        engine.urlHandler(102, 0);
        EXPECT_EQ(WindowText(AddressBoxHandle), "typed");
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
    EXPECT_EQ(WindowText(AddressBoxHandle), "");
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
    SelectTab(0);
    clsWKE.ChangeChildWindow();
    FakeEngine& engine = browser.engine();
    engine.viewsToCreate.push_back(103);
    const EngineString address = engine.MakeString("http://popup.example/");
    engine.calls.clear();
    ASSERT_NE(engine.createViewHandler, nullptr);

    EXPECT_EQ(engine.createViewHandler(101, 0, 0, address), 0u);

    std::vector<EngineCall> calls = {{"wkeGetString", {address}}};
    for (const EngineCall& call : OpenCalls(103))
        calls.push_back(call);
    calls.push_back({"wkeLoadURL", {103}, "http://popup.example/"});
    EXPECT_CALLS(engine, calls);
    EXPECT_EQ(clsWKE.Views, (std::vector<WebView>{101, 102, 103}));
    EXPECT_EQ(clsWKE.CurrentIndex(), 2);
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

    EXPECT_EQ(trace.bytes(), "");
    EXPECT_CALLS(engine, {});
    EXPECT_EQ(TabCount, 0);
    EXPECT_EQ(TabItemCount(), 0);
}

}  // namespace

namespace {

// Every open tab's close button at its own item: right - 25, top + 2.
void ExpectEveryCloseButtonAtItsItem(const char* when)
{
    ASSERT_EQ(CloseButtons.size(), static_cast<std::size_t>(TabCount)) << when;
    for (std::int32_t tab = 0; tab < TabCount; ++tab) {
        RECT item = TabItemRect(tab);
        EXPECT_EQ(PlaceInParent(CloseButtons[tab]), (Place{item.right - 25, item.top + 2, 20, 20}))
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

    engine.titleHandler(101, 0, engine.MakeString("A page title much wider than the first caption"));
    ExpectEveryCloseButtonAtItsItem("after a wide title for the first tab");
    engine.titleHandler(102, 0, engine.MakeString("ab"));
    ExpectEveryCloseButtonAtItsItem("after a narrow title for the middle tab");

    SelectTab(0);
    SetWindowTextA(AddressBoxHandle, "http://127.0.0.1/next");
    FRMBROWSER_GOBUTTON_BN_CLICKED();
    ExpectEveryCloseButtonAtItsItem("after loading into the first tab");
}

}  // namespace

namespace {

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
        const Place place = PlaceInParent(CloseButtons[tab]);
        RECT item = {};
        if (ShownItemRect(tab, &item)) {
            EXPECT_EQ(place, (Place{item.right - 25, item.top + 2, 20, 20})) << when << ", tab " << tab;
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

}  // namespace
