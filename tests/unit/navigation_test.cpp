// The navigation commands (Stop, Back, Forward, Refresh) and GO: what each
// asks of the engine for the current tab, or for a new one when none is.
#include <gtest/gtest.h>

#include "engine/wke_binding.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/controls.h"
#include "ui/handlers.h"

#include <algorithm>
#include <clocale>
#include <functional>

namespace {

// As UTF-8 the same character is the three bytes E4 B8 AD, so a test that types this and expects
// those sees the conversion, not a plain copy.
const std::string kZhong = "\xD6\xD0";   // 中 in GBK

// ---- Navigation commands ----------------------------------------------------

struct NavigationCase {
    const char* name;
    std::function<void()> command;
    // Sets what the fake engine will report. It runs once both tabs are open and before the
    // command, so the command meets this answer when it asks.
    std::function<void(FakeEngine&)> answer;
    // The whole list in order, question included: a case holding only "wkeCanGoBack" says that the
    // command must ask and then leave the page alone.
    std::vector<EngineCall> calls;   // on the current tab's view, 102
};

TEST(NavigationCommands, ActOnTheCurrentTabAsTheEngineAnswers)
{
    auto stop = [] { clsWKE.Stop(); };
    auto back = [] { clsWKE.GoBack(); };
    auto forward = [] { clsWKE.GoForward(); };
    auto reload = [] { clsWKE.Reload(); };
    // Stop, Back and Forward each ask the engine first and act on the answer, while Reload asks
    // nothing. The 0x80 case fails if the answer is compared with 1 instead of with zero.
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
        // Opening the two tabs makes engine calls too; without this they would stand ahead of the
        // command's own in the comparison.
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
    // There are two ways to have no current tab: no tabs at all, or two tabs with the selection
    // taken away. A check of TabCount alone would pass the first and miss the second.
    for (int tabs : {0, 2}) {
        SCOPED_TRACE(tabs == 0 ? "no tab open" : "tabs open, none selected");
        Browser browser;
        for (int index = 0; index < tabs; ++index)
            browser.AddTab(101 + index);
        SelectTab(-1);
        FakeEngine& engine = browser.engine();
        // These answers would let Stop, Back and Forward go ahead, so the empty call list cannot
        // come from the engine saying no. It also shows that the commands do not even ask.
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

TEST(GoButton, WithoutATabOpensOneAndLoadsWhatWasTyped)
{
    // Empty text still opens a tab; only the load is left out. With a current tab it is different:
    // there the empty text is loaded as well.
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
        // Queues the handle the fake gives out for the next view asked for, which is how the new
        // tab comes to be view 101.
        browser.engine().viewsToCreate.push_back(101);
        browser.engine().calls.clear();
        TraceCapture trace;

        Go(check.typed);

        // The calls that open a tab come first and the load last, since the load needs the view
        // they make.
        std::vector<EngineCall> calls = OpenCalls(101);
        if (check.loads)
            calls.push_back({"wkeLoadURL", {101}, check.typed});
        EXPECT_CALLS(browser.engine(), calls);
        // Stops the test here on a mismatch, because the checks below index tab 0 and its window.
        ASSERT_EQ(TabCount, 1);
        EXPECT_EQ(TabItemText(0), kLoadingGbk + kFiveSpaces);
        EXPECT_EQ(clsWKE.URLs, std::vector<std::string>{check.typed});
        EXPECT_EQ(clsWKE.CurrentIndex(), 0);
        EXPECT_TRUE(IsWindowVisible(clsWKE.ViewWindows[0]));
        EXPECT_EQ(WindowText(AddressBoxHandle), check.typed);
        const std::vector<std::string> lines = trace.lines();
        // Guards the fixed indexes below: lines[6] needs seven entries, and size() - 2 would wrap
        // round on a shorter list.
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
        // Gives the tab a title and address unlike anything GO is handed, so the checks below can
        // show that starting a load leaves both as they were.
        clsWKE.Titles[1] = "Old title";
        clsWKE.URLs[1] = "http://a.example/";
        SetWindowTextA(browser.window(), "Old title");
        browser.engine().loadComplete = check.loadComplete;
        browser.engine().calls.clear();
        TraceCapture trace;

        Go(check.typed);

        EXPECT_CALLS(browser.engine(), check.calls);
        // Compares the whole trace, so one line and no more: "AddWKE" or "ChangeChildWindow" here
        // would mean that a tab was opened or switched.
        EXPECT_EQ(trace.bytes(), Line("LoadURL-->Wait"));
        EXPECT_EQ(TabCount, 2);
        // The item of a tab already open gets the loading text without the five trailing spaces
        // that a newly opened tab's item carries.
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
    // Two tabs stay open with none selected, so GO has to go by the current index, not by whether
    // tabs exist.
    SelectTab(-1);
    browser.engine().viewsToCreate.push_back(103);
    browser.engine().calls.clear();

    Go("http://c.example/");

    std::vector<EngineCall> calls = OpenCalls(103);
    calls.push_back({"wkeLoadURL", {103}, "http://c.example/"});
    EXPECT_CALLS(browser.engine(), calls);
    // The new view joins at the end and the two older tabs keep their places, which makes its
    // index 2.
    EXPECT_EQ(clsWKE.Views, (std::vector<WebView>{101, 102, 103}));
    EXPECT_EQ(clsWKE.CurrentIndex(), 2);
    EXPECT_EQ(TabItemText(2), kLoadingGbk + kFiveSpaces);
}

TEST(GoButton, ChineseAddressReachesTheEngineAsUtf8)
{
    const std::string typed = "http://" + kZhong + ".example/";
    // A hex escape runs on for as long as hex digits follow; the "." after \xAD ends it here. A
    // letter from a to f in that place would be swallowed.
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

        // Calling back() on an empty vector is undefined, so the test must stop here if GO called
        // nothing.
        ASSERT_FALSE(browser.engine().calls.empty());
        const EngineCall& load = browser.engine().calls.back();
        EXPECT_EQ(load, EngineCall("wkeLoadURL", {101}, utf8));
        // A new tab records the typed text in its GBK bytes, not the UTF-8 sent to the engine. A
        // tab that was already open keeps its old address, here empty.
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
    // Set through the wide call because GBK has no U+0E01 and no emoji. The pair D83D DE00 is one
    // character, U+1F600, and so has to come out as the single sequence F0 9F 98 80, not as two
    // halves.
    SetWindowTextW(AddressBoxHandle, L"http://127.0.0.1/\x0E01?q=\x4E2D&e=\xD83D\xDE00");
    browser.engine().calls.clear();
    FRMBROWSER_GOBUTTON_BN_CLICKED();
    ASSERT_FALSE(browser.engine().calls.empty());
    // 中 is in GBK and goes as raw UTF-8 bytes, while the other two are percent-encoded. The "?"
    // and "&" that were typed stay as they are, so the query still starts where the user put it.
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
        // Copied into a string because a later setlocale call may overwrite the text its returned
        // pointer refers to.
        const std::string previous = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr);
        Browser browser;
        FakeEngine& engine = browser.engine();
        ASSERT_EQ(browser.AddTab(101), 0);
        engine.urls[101] = address;
        // Plays the engine reporting a new address for view 101, which puts it into the box. GO
        // then reads it back from there with nothing typed in between.
        engine.urlHandler(101, 0);
        engine.calls.clear();
        FRMBROWSER_GOBUTTON_BN_CLICKED();
        EXPECT_CALLS(engine, {{"wkeIsLoadComplete", {101}}, {"wkeLoadURL", {101}, address}});

        engine.viewsToCreate.push_back(102);
        engine.calls.clear();
        engine.createViewHandler(101, 0, 0, engine.MakeString(address));
        // Opening the window makes other calls around the load, so this counts the one that
        // matters: exactly one load, with the bytes unchanged.
        EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), EngineCall("wkeLoadURL", {102}, address)), 1);
        // The locale belongs to the whole process, so it is put back at the end of each pass,
        // before other tests run.
        std::setlocale(LC_CTYPE, previous.c_str());
    }
}

}  // namespace
