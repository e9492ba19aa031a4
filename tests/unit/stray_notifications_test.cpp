// Notifications the browser must ignore: for a view no tab holds, for the
// tab being closed (from inside each engine call of the close, and from its
// window as it is destroyed), during and after Dispose, after Command1. Each
// situation runs twice, once quiet and once with a title, an address and a
// new-window request fired at its worst moment; both runs must end alike,
// engine calls included.
#include <gtest/gtest.h>

#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/tab_invariants.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/control_ids.h"
#include "ui/controls.h"

#include <functional>

namespace {

constexpr WebView kPopupView = 901;   // what the engine would make for a new window
const char kLateTitle[] = "Late title";
const char kLateAddress[] = "http://late.example/";
const char kPopupAddress[] = "http://popup.example/";

using Fire = std::function<void(WebView)>;

// Tabs 101 "One", 102 "Two" (current), 103 "Three", each with an address.
void OpenThreeTitledTabs(Browser& browser)
{
    FakeEngine& engine = browser.engine();
    const char* titles[] = {"One", "Two", "Three"};
    const char* addresses[] = {"http://one.example/", "http://two.example/", "http://three.example/"};
    for (int tab = 0; tab < 3; ++tab) {
        const WebView view = 101 + tab;
        ASSERT_EQ(browser.AddTab(view), tab);
        engine.titleHandler(view, 0, engine.MakeString(titles[tab]));
        engine.urls[view] = addresses[tab];
        engine.urlHandler(view, 0);
    }
    SelectTab(1);
    clsWKE.ChangeChildWindow();
}

struct Situation {
    const char* name;
    // Acts on the three tabs; fire(view) delivers the notification at the
    // moment the situation is about (a no-op in the quiet run).
    std::function<void(Browser&, const Fire&)> act;
};

const Situation kSituations[] = {
    {"for a view no tab ever held", [](Browser&, const Fire& fire) { fire(999); }},
    {"for view 0", [](Browser&, const Fire& fire) { fire(0); }},
    {"for the view of a tab closed before", [](Browser&, const Fire& fire) {
         clsWKE.CloseTab(0);
         fire(101);
     }},
    {"for the closing tab, from inside wkeIsLoadComplete", [](Browser& browser, const Fire& fire) {
         browser.engine().during["wkeIsLoadComplete"] = [fire](const EngineCall&) { fire(102); };
         clsWKE.CloseTab(1);
     }},
    {"for the closing tab, from inside wkeStopLoading", [](Browser& browser, const Fire& fire) {
         browser.engine().loadComplete = 0;
         browser.engine().during["wkeStopLoading"] = [fire](const EngineCall&) { fire(102); };
         clsWKE.CloseTab(1);
     }},
    {"for the closing tab, from inside wkeDestroyWebWindow", [](Browser& browser, const Fire& fire) {
         browser.engine().during["wkeDestroyWebWindow"] = [fire](const EngineCall&) { fire(102); };
         clsWKE.CloseTab(1);
     }},
    {"for the closing tab, as its view window is destroyed", [](Browser& browser, const Fire& fire) {
         browser.engine().whenViewWindowDestroyed = [fire](WebView view) {
             if (view == 102)
                 fire(102);
         };
         clsWKE.CloseTab(1);
     }},
    {"during Dispose, for each view as its window is destroyed", [](Browser& browser, const Fire& fire) {
         browser.engine().whenViewWindowDestroyed = [fire](WebView view) { fire(view); };
         clsWKE.Dispose();
     }},
    {"during Dispose, for a view whose window is still to go", [](Browser& browser, const Fire& fire) {
         // Dispose goes from the last tab to the first.
         browser.engine().whenViewWindowDestroyed = [fire](WebView view) {
             if (view == 103)
                 fire(101);
         };
         clsWKE.Dispose();
     }},
    {"after Dispose", [](Browser&, const Fire& fire) {
         clsWKE.Dispose();
         for (WebView view : {101u, 102u, 103u})
             fire(view);
     }},
    {"after Command1's handler", [](Browser& browser, const Fire& fire) {
         browser.Command(ID_COMMAND1, BN_CLICKED, Command1Handle);
         for (WebView view : {101u, 102u, 103u})
             fire(view);
     }},
    {"during Command1's handler, as the view windows go", [](Browser& browser, const Fire& fire) {
         browser.engine().whenViewWindowDestroyed = [fire](WebView view) { fire(view); };
         browser.Command(ID_COMMAND1, BN_CLICKED, Command1Handle);
     }},
};

struct Ending {
    TabSetState state;
    std::vector<EngineCall> calls;
    std::size_t viewsLeftToCreate = 0;
    std::string brokenInvariants;
};

Ending Run(const Situation& situation, bool notify)
{
    Browser browser;
    OpenThreeTitledTabs(browser);
    FakeEngine& engine = browser.engine();
    // Would be used, and the address read, were a notification taken.
    engine.viewsToCreate.push_back(kPopupView);
    const EngineString lateTitle = engine.MakeString(kLateTitle);
    const EngineString popupAddress = engine.MakeString(kPopupAddress);
    for (WebView view : {0u, 101u, 102u, 103u, 999u})
        engine.urls[view] = kLateAddress;
    const WkeTitleChangedHandler title = engine.titleHandler;
    const WkeURLChangedHandler address = engine.urlHandler;
    const WkeCreateViewHandler createView = engine.createViewHandler;
    engine.calls.clear();
    TraceCapture trace;

    // A title, an address and a new-window request, one after the other.
    Fire fire = [&](WebView view) {
        if (!notify)
            return;
        title(view, 0, lateTitle);
        address(view, 0);
        EXPECT_EQ(createView(view, 0, 0, popupAddress), 0u);
    };
    situation.act(browser, fire);
    engine.during.clear();
    engine.whenViewWindowDestroyed = nullptr;

    Ending ending;
    ending.state = ObserveTabSet();
    ending.calls = engine.calls;
    ending.viewsLeftToCreate = engine.viewsToCreate.size();
    // Dispose leaves lists of one empty entry: there the invariants are
    // the lists' own business.
    if (WKEReady != 0)
        ending.brokenInvariants = BrokenTabInvariants();
    return ending;
}

void CheckIgnored(const Situation& situation)
{
    SCOPED_TRACE(situation.name);
    const Ending quiet = Run(situation, false);
    const Ending notified = Run(situation, true);
    EXPECT_EQ(notified.state, quiet.state);
    EXPECT_TRUE(CallsMatch(notified.calls, quiet.calls));
    EXPECT_EQ(notified.viewsLeftToCreate, 1u) << "a tab was opened";
    EXPECT_EQ(notified.brokenInvariants, "");
    EXPECT_EQ(quiet.brokenInvariants, "");
}

TEST(StrayNotifications, ForViewsNoOpenTabHoldsAreIgnored)
{
    for (int situation = 0; situation < 3; ++situation)
        CheckIgnored(kSituations[situation]);
}

TEST(StrayNotifications, ForTheTabBeingClosedAreIgnored)
{
    for (int situation = 3; situation < 7; ++situation)
        CheckIgnored(kSituations[situation]);
}

TEST(StrayNotifications, DuringAndAfterDisposeAndCommand1AreIgnored)
{
    for (std::size_t situation = 7; situation < sizeof kSituations / sizeof kSituations[0]; ++situation)
        CheckIgnored(kSituations[situation]);
}

}  // namespace
