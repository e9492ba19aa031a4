// A page asking for a hundred new windows at once, one after another or
// from inside a single load, and an engine that makes no view when asked:
// every tab opened has its item, button and page, and nothing else is left.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/tab_invariants.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/handlers.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int kRequests = 100;
constexpr WebView kOpener = 101;
constexpr WebView kFirstPopup = 1001;

std::string PopupAddress(int request)
{
    return "http://popup.example/" + std::to_string(request);
}

// request(asking, n): the view asking asks for popup n's window.
using Request = std::function<void(WebView asking, int n)>;

struct Flood {
    const char* name;
    std::function<void(Browser&, const Request& request)> send;
};

// Types the address into the box and runs the GO handler.
void Go(const std::string& address)
{
    SetWindowTextA(AddressBoxHandle, address.c_str());
    FRMBROWSER_GOBUTTON_BN_CLICKED();
}

const Flood kFloods[] = {
    {"a hundred requests in a row", [](Browser&, const Request& request) {
         for (int n = 0; n < kRequests; ++n)
             request(kOpener, n);
     }},
    {"a hundred requests from inside one load", [](Browser& browser, const Request& request) {
         bool sent = false;
         browser.engine().during["wkeLoadURL"] = [&](const EngineCall& call) {
             if (sent || call.arguments[0] != kOpener)
                 return;
             sent = true;
             for (int n = 0; n < kRequests; ++n)
                 request(kOpener, n);
         };
         Go("http://opener.example/");
         EXPECT_TRUE(sent);
     }},
    {"each new tab's load asking for the next", [](Browser& browser, const Request& request) {
         int sent = 0;
         // From inside the load of the tab the last request opened: a
         // hundred deep, each tab opening while the one before still loads.
         browser.engine().during["wkeLoadURL"] = [&](const EngineCall& call) {
             if (sent < kRequests)
                 request(call.arguments[0], sent++);
         };
         Go("http://opener.example/");
         EXPECT_EQ(sent, kRequests);
     }},
};

void CheckFloodOpensAHundredTabs(const Flood& flood)
{
    SCOPED_TRACE(flood.name);
    Browser browser;
    ASSERT_EQ(browser.AddTab(kOpener), 0);
    FakeEngine& engine = browser.engine();
    std::vector<EngineString> addresses;
    std::vector<std::string> addressTexts;
    for (int n = 0; n < kRequests; ++n) {
        engine.viewsToCreate.push_back(kFirstPopup + n);
        addressTexts.push_back(PopupAddress(n));
    }
    for (const std::string& text : addressTexts)
        addresses.push_back(engine.MakeString(text.c_str()));
    engine.calls.clear();
    TraceCapture trace;

    flood.send(browser, [&](WebView asking, int n) {
        EXPECT_EQ(engine.createViewHandler(asking, 0, 0, addresses[n]), 0u) << "request " << n;
    });
    engine.during.clear();

    // A hundred tabs overflow the tab row, which scrolls: the buttons
    // follow their items all the same.
    EXPECT_TRUE(TabInvariantsHold());
    ASSERT_EQ(TabCount, kRequests + 1);
    EXPECT_EQ(TabItemCount(), kRequests + 1);
    EXPECT_TRUE(engine.viewsToCreate.empty());
    std::vector<WebView> views = {kOpener};
    std::vector<std::string> urls = {std::string()};
    for (int n = 0; n < kRequests; ++n) {
        views.push_back(kFirstPopup + n);
        urls.push_back(PopupAddress(n));
    }
    EXPECT_EQ(clsWKE.Views, views);
    EXPECT_EQ(clsWKE.URLs, urls);
    // The last one opened is current and alone shown.
    EXPECT_EQ(clsWKE.CurrentIndex(), kRequests);
    EXPECT_EQ(WindowText(AddressBoxHandle), PopupAddress(kRequests - 1));
    for (int n = 0; n < kRequests; ++n) {
        const EngineCall load("wkeLoadURL", {kFirstPopup + n}, PopupAddress(n));
        EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), load), 1) << "popup " << n;
    }
    EXPECT_EQ(CloseButtonsInTabControl().size(), static_cast<std::size_t>(kRequests + 1));
}

TEST(NewWindowFlood, AHundredRequestsInARowOpenAHundredTabs) { CheckFloodOpensAHundredTabs(kFloods[0]); }
TEST(NewWindowFlood, AHundredRequestsFromInsideOneLoadOpenAHundredTabs) { CheckFloodOpensAHundredTabs(kFloods[1]); }
TEST(NewWindowFlood, AChainOfAHundredRequestsEachFromTheNewestLoadOpensAHundredTabs)
{
    CheckFloodOpensAHundredTabs(kFloods[2]);
}

// ---- An engine that makes no view -------------------------------------------

struct Refusal {
    const char* name;
    int tabsBefore;      // 101, 102, ...
    bool noneCurrent;    // else the last one is current
    bool typed;          // an address typed into the box
    std::function<void(FakeEngine&)> ask;
};

TEST(EngineMakingNoView, NoTabOpensAndNothingChanges)
{
    const auto newWindowFrom = [](WebView asking) {
        return [asking](FakeEngine& engine) {
            EXPECT_EQ(engine.createViewHandler(asking, 0, 0, engine.MakeString("http://popup.example/")), 0u);
        };
    };
    const auto go = [](FakeEngine&) { FRMBROWSER_GOBUTTON_BN_CLICKED(); };
    const auto add = [](FakeEngine&) {
        SendMessageA(MainWindowHandle, WM_COMMAND, MAKEWPARAM(ID_TB_ADD, 0), reinterpret_cast<LPARAM>(ToolbarHandle));
    };
    const Refusal refusals[] = {
        {"a new-window request from the current tab", 2, false, false, newWindowFrom(102)},
        {"a new-window request from another tab", 2, false, false, newWindowFrom(101)},
        {"a new-window request while no tab is current", 2, true, false, newWindowFrom(101)},
        {"GO with no tab open", 0, false, true, go},
        {"GO with tabs open but none current", 2, true, true, go},
        {"Add with tabs open", 2, false, false, add},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        Browser browser;
        FakeEngine& engine = browser.engine();
        const char* titles[] = {"First", "Second"};
        for (int tab = 0; tab < refusal.tabsBefore; ++tab) {
            ASSERT_EQ(browser.AddTab(101 + tab), tab);
            engine.titleHandler(101 + tab, 0, engine.MakeString(titles[tab % 2]));
            engine.urls[101 + tab] = tab == 0 ? "http://first.example/" : "http://second.example/";
            engine.urlHandler(101 + tab, 0);
        }
        // Tabs open but none selected, and so no page shown.
        if (refusal.noneCurrent) {
            SelectTab(-1);
            for (HWND viewWindow : clsWKE.ViewWindows)
                ShowWindow(viewWindow, SW_HIDE);
            ASSERT_EQ(clsWKE.CurrentIndex(), -1);
        }
        if (refusal.typed)
            SetWindowTextA(AddressBoxHandle, "http://typed.example/");
        ASSERT_TRUE(TabInvariantsHold());
        const TabSetState before = ObserveTabSet();
        engine.calls.clear();
        TraceCapture trace;

        refusal.ask(engine);   // the engine answers wkeCreateWebWindow with 0

        EXPECT_EQ(ObserveTabSet(), before);
        EXPECT_TRUE(TabInvariantsHold());
        EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(),
                             EngineCall("wkeCreateWebWindow", {0, 0, 0, 0, 1200, 700})),
                  1);
        for (const EngineCall& call : engine.calls) {
            EXPECT_TRUE(call.name == "wkeCreateWebWindow" || call.name == "wkeGetString")
                << "the engine was called " << call << " for a view it never made";
        }
        const std::vector<std::string> lines = trace.lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "AddWKE --> the engine made no view, no tab opened"), 1)
            << trace.bytes();
    }
}

// ---- More tabs than the row holds ---------------------------------------------

// Opens tabs through Add until the tab row has to scroll (the tab control
// then shows its arrows), and two more; answers how many are open.
int OpenTabsUntilTheRowScrolls(Browser& browser)
{
    constexpr int kMostTabs = 80;
    int extra = -1;
    for (WebView view = 101; TabCount < kMostTabs && extra < 2; ++view) {
        browser.AddTab(view);
        bool arrows = false;
        for (HWND child = GetWindow(TabControlHandle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            arrows = arrows || (ClassOf(child) == "msctls_updown32" && IsWindowVisible(child));
        if (arrows)
            ++extra;
    }
    return TabCount;
}

// Once the row scrolls to show the newest tab, its items move left; a
// button left behind would lie over another tab's item, and a press on the
// "X" seen there would close the wrong tab. Through the loop, as a click.
TEST(TabRowScrolled, TheXOverTheCurrentTabClosesThatTab)
{
    Browser browser;
    const int open = OpenTabsUntilTheRowScrolls(browser);
    ASSERT_LT(open, 80) << "the tab row never scrolled";
    EXPECT_TRUE(TabInvariantsHold());

    const int current = clsWKE.CurrentIndex();
    ASSERT_EQ(current, open - 1);
    const RECT item = TabItemRect(current);
    const POINT onItsX = {item.right - 15, item.top + 12};
    HWND pressed = ChildWindowFromPointEx(TabControlHandle, onItsX, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    ASSERT_NE(pressed, nullptr);
    ASSERT_EQ(WindowText(pressed), "X") << "no close button over the current tab's item";
    const WebView shown = clsWKE.Views[current];
    const auto pressedButton = std::find(CloseButtons.begin(), CloseButtons.end(), pressed);
    const long pressedTab = pressedButton == CloseButtons.end() ? -1 : pressedButton - CloseButtons.begin();
    MSG press = {};
    press.hwnd = pressed;
    press.message = WM_LBUTTONDOWN;
    press.wParam = MK_LBUTTON;
    ProcessLoopMessage(press);
    EXPECT_EQ(TabCount, open - 1);
    EXPECT_EQ(std::count(clsWKE.Views.begin(), clsWKE.Views.end(), shown), 0)
        << "the \"X\" over the current tab " << current << " is tab " << pressedTab << "'s";
}

}  // namespace
