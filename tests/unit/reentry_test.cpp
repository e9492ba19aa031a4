// A real engine notifies from inside the calls the browser makes of it: a
// title, an address or a new-window request arriving from inside
// wkeLoadURL, wkeStopLoading, wkeDestroyWebWindow and wkeGetString / wkeGetURL
// themselves. Whatever arrives, the lists stay consistent, a notification for
// an open tab lands on that tab, and one for the tab being closed is dropped.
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
#include <initializer_list>

namespace {

constexpr WebView kReenteredPopup = 901;
constexpr WebView kActionPopup = 104;   // the view a new-window action opens
const char kReenteredTitle[] = "Re-entered title";
const char kReenteredAddress[] = "http://re-entered.example/";
const char kReenteredPopupAddress[] = "http://re-entered-popup.example/";

enum class Kind { Title, Address, NewWindow };
const struct {
    Kind kind;
    const char* name;
} kKinds[] = {{Kind::Title, "a title"}, {Kind::Address, "an address"}, {Kind::NewWindow, "a new-window request"}};

// What the browser is doing when the engine notifies.
enum class Action { GoOnTheCurrentTab, NewWindowFromTheCurrentTab, CloseTheCurrentTab, StopTheCurrentTab };

struct Reentry {
    const char* name;
    Action action;
    const char* entryPoint;   // the engine call the notification comes from
};

// Tabs 101, 102 (current), 103; every page still loading.
const Reentry kReentries[] = {
    {"GO, from inside wkeStopLoading", Action::GoOnTheCurrentTab, "wkeStopLoading"},
    {"GO, from inside wkeLoadURL", Action::GoOnTheCurrentTab, "wkeLoadURL"},
    {"a new-window request, from inside the new tab's wkeLoadURL", Action::NewWindowFromTheCurrentTab, "wkeLoadURL"},
    {"closing the current tab, from inside wkeStopLoading", Action::CloseTheCurrentTab, "wkeStopLoading"},
    {"closing the current tab, from inside wkeDestroyWebWindow", Action::CloseTheCurrentTab, "wkeDestroyWebWindow"},
    {"Stop, from inside wkeStopLoading", Action::StopTheCurrentTab, "wkeStopLoading"},
};

// The view the engine call is about: the current tab's, or the new tab's
// for a new-window request.
WebView ActedOn(Action action)
{
    return action == Action::NewWindowFromTheCurrentTab ? kActionPopup : 102;
}

void Act(Action action, FakeEngine& engine)
{
    switch (action) {
    case Action::GoOnTheCurrentTab:
        SetWindowTextA(AddressBoxHandle, "http://typed.example/");
        FRMBROWSER_GOBUTTON_BN_CLICKED();
        break;
    case Action::NewWindowFromTheCurrentTab:
        EXPECT_EQ(engine.createViewHandler(102, 0, 0, engine.MakeString("http://action-popup.example/")), 0u);
        break;
    case Action::CloseTheCurrentTab:
        clsWKE.CloseTab(1);
        break;
    case Action::StopTheCurrentTab:
        clsWKE.Stop();
        break;
    }
}

void CheckReentry(const Reentry& reentry, Kind kind, WebView target)
{
    Browser browser;
    FakeEngine& engine = browser.engine();
    for (WebView view : {101u, 102u, 103u})
        browser.AddTab(view);
    SelectTab(1);
    clsWKE.ChangeChildWindow();
    engine.loadComplete = 0;
    if (reentry.action == Action::NewWindowFromTheCurrentTab)
        engine.viewsToCreate.push_back(kActionPopup);
    engine.viewsToCreate.push_back(kReenteredPopup);
    const EngineString title = engine.MakeString(kReenteredTitle);
    const EngineString popupAddress = engine.MakeString(kReenteredPopupAddress);
    engine.urls[target] = kReenteredAddress;
    const WebView actedOn = ActedOn(reentry.action);
    int fired = 0;
    engine.during[reentry.entryPoint] = [&](const EngineCall& call) {
        // Once, and only from the call about the view acted on.
        if (fired > 0 || call.arguments.empty() || call.arguments[0] != actedOn)
            return;
        ++fired;
        if (kind == Kind::Title)
            engine.titleHandler(target, 0, title);
        else if (kind == Kind::Address)
            engine.urlHandler(target, 0);
        else
            EXPECT_EQ(engine.createViewHandler(target, 0, 0, popupAddress), 0u);
    };
    TraceCapture trace;

    Act(reentry.action, engine);
    engine.during.clear();

    EXPECT_EQ(fired, 1) << reentry.entryPoint << " was never called for view " << actedOn;
    EXPECT_TRUE(TabInvariantsHold());
    // The action's own result comes first, then the notification's.
    std::vector<WebView> views = {101, 102, 103};
    if (reentry.action == Action::NewWindowFromTheCurrentTab)
        views.push_back(kActionPopup);
    const bool closing = reentry.action == Action::CloseTheCurrentTab;
    const bool taken = !(closing && target == 102);
    if (kind == Kind::NewWindow && taken)
        views.push_back(kReenteredPopup);
    if (closing)
        views.erase(std::find(views.begin(), views.end(), 102u));
    EXPECT_EQ(OpenViews(), views);

    const std::vector<WebView> open = OpenViews();
    const auto held = std::find(open.begin(), open.end(), target);
    const int targetTab = held == open.end() ? -1 : static_cast<int>(held - open.begin());
    if (kind == Kind::Title) {
        EXPECT_EQ(std::count(clsWKE.Titles.begin(), clsWKE.Titles.end(), kReenteredTitle), taken ? 1 : 0);
        if (taken && targetTab >= 0) {
            EXPECT_EQ(clsWKE.Titles[targetTab], kReenteredTitle);
        }
    } else if (kind == Kind::Address) {
        EXPECT_EQ(std::count(clsWKE.URLs.begin(), clsWKE.URLs.end(), kReenteredAddress), taken ? 1 : 0);
        if (taken && targetTab >= 0) {
            EXPECT_EQ(clsWKE.URLs[targetTab], kReenteredAddress);
        }
    } else {
        EXPECT_EQ(std::count(clsWKE.URLs.begin(), clsWKE.URLs.end(), kReenteredPopupAddress), taken ? 1 : 0);
        EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(),
                             EngineCall("wkeLoadURL", {kReenteredPopup}, kReenteredPopupAddress)),
                  taken ? 1 : 0);
    }
    // GO still loads what was typed into the tab it was pressed on.
    if (reentry.action == Action::GoOnTheCurrentTab) {
        EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(),
                             EngineCall("wkeLoadURL", {102}, "http://typed.example/")),
                  1);
    }
}

void CheckReentries(std::initializer_list<int> rows)
{
    for (int row : rows) {
        const Reentry& reentry = kReentries[row];
        for (const auto& kind : kKinds) {
            for (WebView target : {ActedOn(reentry.action), WebView(101)}) {
                SCOPED_TRACE(std::string(kind.name) + " for view " + std::to_string(target) + " during " +
                             reentry.name);
                CheckReentry(reentry, kind.kind, target);
            }
        }
    }
}

TEST(Reentry, NotificationsFromInsideGo) { CheckReentries({0, 1}); }
TEST(Reentry, NotificationsFromInsideANewTabsLoadAndStop) { CheckReentries({2, 5}); }
TEST(Reentry, NotificationsFromInsideAClose) { CheckReentries({3, 4}); }

// Reading a title or an address lets the engine run too: it may close the
// very tab, close an earlier one (moving the tab's index) or open a new one.
// Tabs 101, 102, 103; the title or address arrives for 103.
void NotifyTab103WhileReading(Browser& browser, const char* reading, const std::function<void(FakeEngine&)>& meanwhile)
{
    FakeEngine& engine = browser.engine();
    for (WebView view : {101u, 102u, 103u})
        browser.AddTab(view);
    engine.viewsToCreate.push_back(901);
    engine.urls[103] = kReenteredAddress;
    bool ran = false;
    engine.during[reading] = [&](const EngineCall&) {
        if (ran)
            return;
        ran = true;
        meanwhile(engine);
    };
    TraceCapture trace;
    if (std::string(reading) == "wkeGetString")
        engine.titleHandler(103, 0, engine.MakeString(kReenteredTitle));
    else
        engine.urlHandler(103, 0);
    engine.during.clear();
    EXPECT_TRUE(ran) << reading << " was never called";
}

const char* const kReadings[] = {"wkeGetString", "wkeGetURL"};

const std::vector<std::string>& TextsRead(const char* reading)
{
    return std::string(reading) == "wkeGetString" ? clsWKE.Titles : clsWKE.URLs;
}

const char* TextSent(const char* reading)
{
    return std::string(reading) == "wkeGetString" ? kReenteredTitle : kReenteredAddress;
}

// The text on view 103's entry, or "(no tab)".
std::string TextOfTab103(const char* reading)
{
    const auto on103 = std::find(clsWKE.Views.begin(), clsWKE.Views.end(), 103u);
    return on103 == clsWKE.Views.end() ? "(no tab)" : TextsRead(reading)[on103 - clsWKE.Views.begin()];
}

// Where the text sent for view 103 ends.
enum class Text103 { GoneWithItsTab, OnItsTab, OnNoOtherTab };

struct ReadingCase {
    const char* name;
    std::function<void(FakeEngine&)> meanwhile;
    std::vector<WebView> views;
    Text103 text;
};

TEST(Reentry, WhileTheBrowserReadsATitleOrAnAddress)
{
    const ReadingCase cases[] = {
        {"the tab itself closes", [](FakeEngine&) { clsWKE.CloseTab(2); }, {101, 102}, Text103::GoneWithItsTab},
        {"a new tab opens", [](FakeEngine& engine) {
             engine.createViewHandler(101, 0, 0, engine.MakeString("http://popup.example/"));
         }, {101, 102, 103, 901}, Text103::OnItsTab},
        // Whether it still reaches 103 is the next test's business; it may
        // never land on the tab now at 103's old index.
        {"an earlier tab closes", [](FakeEngine&) { clsWKE.CloseTab(0); }, {102, 103}, Text103::OnNoOtherTab},
    };
    for (const char* reading : kReadings) {
        for (const ReadingCase& check : cases) {
            SCOPED_TRACE(std::string(check.name) + " inside " + reading);
            Browser browser;
            NotifyTab103WhileReading(browser, reading, check.meanwhile);

            EXPECT_TRUE(TabInvariantsHold());
            EXPECT_EQ(OpenViews(), check.views);
            for (std::size_t tab = 0; tab < clsWKE.Views.size(); ++tab) {
                if (clsWKE.Views[tab] != 103) {
                    EXPECT_NE(TextsRead(reading)[tab], TextSent(reading))
                        << "landed on tab " << tab << ", view " << clsWKE.Views[tab];
                }
            }
            if (check.text == Text103::OnItsTab) {
                EXPECT_EQ(TextOfTab103(reading), TextSent(reading));
            } else if (check.text == Text103::GoneWithItsTab) {
                EXPECT_EQ(TextOfTab103(reading), "(no tab)");
            }
        }
    }
}

// The tab is still open, only at another index: its text is dropped instead
// of stored, and the tab keeps showing the old one.
TEST(Reentry, ATextReadWhileAnEarlierTabClosesStillReachesItsTab)
{
    for (const char* reading : kReadings) {
        SCOPED_TRACE(reading);
        Browser browser;
        NotifyTab103WhileReading(browser, reading, [](FakeEngine&) { clsWKE.CloseTab(0); });
        EXPECT_EQ(OpenViews(), (std::vector<WebView>{102, 103}));
        EXPECT_EQ(TextOfTab103(reading), TextSent(reading));
        if (std::string(reading) == "wkeGetString") {
            EXPECT_EQ(TabItemText(1), "Re-enter..     ");
        }
    }
}

// A new tab opening meanwhile becomes the current one: the caption and the
// address box are its own, not those of the tab the text was for, which
// was current when the notification came.
TEST(Reentry, ATextReadWhileANewTabOpensLeavesTheCaptionAndAddressToTheNewTab)
{
    for (const char* reading : kReadings) {
        SCOPED_TRACE(reading);
        Browser browser;
        NotifyTab103WhileReading(browser, reading, [](FakeEngine& engine) {
            engine.createViewHandler(101, 0, 0, engine.MakeString("http://popup.example/"));
        });
        ASSERT_EQ(OpenViews(), (std::vector<WebView>{101, 102, 103, 901}));
        EXPECT_EQ(clsWKE.CurrentIndex(), 3);
        EXPECT_EQ(TextOfTab103(reading), TextSent(reading));
        EXPECT_EQ(WindowText(MainWindowHandle), "Pelitravion");
        EXPECT_EQ(WindowText(AddressBoxHandle), "http://popup.example/");
    }
}

// A page asking for a new window while a tab is being opened, from inside
// each engine call that opening makes: the request waits until that tab is
// complete, then opens its own tab after it. Lists, items and TabCount
// agree, and both tabs work.
TEST(Reentry, NewWindowRequestWhileATabIsBeingOpened)
{
    const char* const entryPoints[] = {"wkeCreateWebWindow", "wkeOnCreateView", "wkeOnTitleChanged",
                                       "wkeOnURLChanged2",   "wkeGetWindowHandle", "wkeShowWindow",
                                       "wkeLoadURL"};
    for (const char* entryPoint : entryPoints) {
        for (bool byGo : {false, true}) {
            SCOPED_TRACE(std::string(entryPoint) + (byGo ? ", opening by GO" : ", opening by Add"));
            if (!byGo && std::string(entryPoint) == "wkeLoadURL")
                continue;   // Add loads nothing
            Browser browser;
            FakeEngine& engine = browser.engine();
            ASSERT_EQ(browser.AddTab(101), 0);
            engine.viewsToCreate.push_back(102);
            engine.viewsToCreate.push_back(kReenteredPopup);
            const EngineString popupAddress = engine.MakeString(kReenteredPopupAddress);
            int fired = 0;
            engine.during[entryPoint] = [&](const EngineCall&) {
                if (fired++ == 0) {
                    EXPECT_EQ(engine.createViewHandler(101, 0, 0, popupAddress), 0u);
                }
            };
            if (byGo) {
                SelectTab(-1);
                SetWindowTextA(AddressBoxHandle, "http://typed.example/");
                FRMBROWSER_GOBUTTON_BN_CLICKED();
            } else {
                browser.Command(ID_TB_ADD, 0, ToolbarHandle);
            }
            engine.during.clear();
            PumpPendingMessages();

            EXPECT_GE(fired, 1);
            EXPECT_TRUE(TabInvariantsHold());
            ASSERT_EQ(OpenViews(), (std::vector<WebView>{101, 102, kReenteredPopup}));
            EXPECT_EQ(TabItemCount(), 3);
            EXPECT_EQ(clsWKE.URLs[1], byGo ? "http://typed.example/" : "");
            EXPECT_EQ(clsWKE.URLs[2], kReenteredPopupAddress);
            EXPECT_EQ(clsWKE.CurrentIndex(), 2);
            EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(),
                                 EngineCall("wkeLoadURL", {kReenteredPopup}, kReenteredPopupAddress)),
                      1);
            // Both tabs take their titles and close by their own "X".
            engine.titleHandler(102, 0, engine.MakeString("Opened"));
            engine.titleHandler(kReenteredPopup, 0, engine.MakeString("Popup"));
            EXPECT_EQ(TabItemText(1), "Opened");
            EXPECT_EQ(TabItemText(2), "Popup");
            EXPECT_TRUE(TabInvariantsHold());
            clsWKE.CloseTab(1);
            EXPECT_EQ(OpenViews(), (std::vector<WebView>{101, kReenteredPopup}));
            clsWKE.CloseTab(1);
            EXPECT_EQ(OpenViews(), (std::vector<WebView>{101}));
            EXPECT_TRUE(TabInvariantsHold());
        }
    }
}

}  // namespace
