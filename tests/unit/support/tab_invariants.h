// What must hold of the tab set between any two steps of the browser,
// checked against the real tab control and windows. Each check names the
// invariant it found broken, so a long random run can say what went wrong
// and where.
#pragma once

#include "engine/wke_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// An empty text when every invariant holds, else one line per broken one:
//   - Titles, URLs, Views and ViewWindows are exactly TabCount long, and so
//     is CloseButtons, but for its one empty slot before the first tab;
//   - the tab control has TabCount items;
//   - every open tab holds a view (never 0), no view twice, a live view
//     window on the tab control and a live close button on it;
//   - the tab control's "X" buttons and view windows are exactly the open
//     tabs' (none left behind by a close);
//   - each close button lies at its item: right - 25, top + 2, 20 x 20;
//   - the current tab's view window alone is shown (none when no tab is
//     current).
std::string BrokenTabInvariants();

::testing::AssertionResult TabInvariantsHold();

// Expects the five lists and the tab control's items to number TabCount
// each, as they do once a tab has been opened or closed (its close button
// then has taken the empty slot, or gone with it); when names the step.
void ExpectListsHoldTabCount(const char* when);

// The views of the open tabs, in tab order.
std::vector<WebView> OpenViews();

// What a user could see of the tab set, and what it holds, without the
// window handles (which differ from run to run): two runs that should end
// alike compare equal.
struct TabSetState {
    std::int32_t tabCount = 0;
    std::vector<WebView> views;
    std::vector<std::string> titles;
    std::vector<std::string> urls;
    std::vector<std::string> items;   // the tab control's item texts
    int current = -1;
    std::string caption;
    std::string addressBox;

    bool operator==(const TabSetState& other) const;
    bool operator!=(const TabSetState& other) const { return !(*this == other); }
};
std::ostream& operator<<(std::ostream& out, const TabSetState& state);

TabSetState ObserveTabSet();
