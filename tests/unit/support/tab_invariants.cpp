/*
 * Checks that the tab control, the lists in clsWKE and CloseButtons agree on the open tabs, and
 * takes snapshots of that state. BrokenTabInvariants gathers the disagreements as text, list
 * lengths first because the later checks index those lists by tab; TabInvariantsHold turns the
 * text into a test result. ObserveTabSet copies the state into a TabSetState, so a test can take
 * one before and one after an action, compare them and have both printed.
 */
#include "tests/unit/support/tab_invariants.h"

#include "app/main_loop.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "ui/controls.h"

#include <commctrl.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

const char kFakeViewWindowClass[] = "PelitravionTestViewWindow";

bool Shown(HWND window)
{
    // Reads the window's own style bit. IsWindowVisible would also answer false when a parent is
    // hidden, and so could not tell the tabs apart in a hidden main window.
    return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

template <typename Element>
void CheckLength(std::ostringstream& broken, const char* name, const std::vector<Element>& list, std::size_t count)
{
    if (list.size() != count)
        broken << name << " holds " << list.size() << " entries for " << count << " open tabs\n";
}

std::vector<HWND> TabControlChildrenOfClass(const char* className)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(TabControlHandle, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == className)
            children.push_back(child);
    }
    return children;
}

}  // namespace

std::string BrokenTabInvariants()
{
    std::ostringstream broken;
    // Stops here because a negative count would turn into a huge one when cast to std::size_t
    // below.
    if (TabCount < 0) {
        broken << "TabCount is " << TabCount << "\n";
        return broken.str();
    }
    const std::size_t count = static_cast<std::size_t>(TabCount);
    CheckLength(broken, "Titles", clsWKE.Titles, count);
    CheckLength(broken, "URLs", clsWKE.URLs, count);
    CheckLength(broken, "Views", clsWKE.Views, count);
    CheckLength(broken, "ViewWindows", clsWKE.ViewWindows, count);
    // With no tab open, CloseButtons may be empty or hold a single null entry; both pass.
    const bool emptySlotBeforeFirstTab = count == 0 && CloseButtons == std::vector<HWND>{nullptr};
    if (!emptySlotBeforeFirstTab)
        CheckLength(broken, "CloseButtons", CloseButtons, count);
    const int items = TabItemCount();
    if (items != TabCount)
        broken << "the tab control has " << items << " items for " << TabCount << " open tabs\n";
    if (!broken.str().empty())
        return broken.str();   // the rest would index lists of the wrong length

    std::set<WebView> seen;
    for (std::size_t tab = 0; tab < count; ++tab) {
        const WebView view = clsWKE.Views[tab];
        if (view == 0)
            broken << "tab " << tab << " holds view 0\n";
        else if (!seen.insert(view).second)
            broken << "view " << view << " is held twice (again by tab " << tab << ")\n";
        const HWND viewWindow = clsWKE.ViewWindows[tab];
        if (!IsWindow(viewWindow))
            broken << "tab " << tab << "'s view window " << viewWindow << " does not exist\n";
        else if (GetParent(viewWindow) != TabControlHandle)
            broken << "tab " << tab << "'s view window is not on the tab control\n";
        const HWND button = CloseButtons[tab];
        if (!IsWindow(button)) {
            broken << "tab " << tab << "'s close button " << button << " does not exist\n";
            // The position checks below need a button that exists.
            continue;
        }
        if (GetParent(button) != TabControlHandle)
            broken << "tab " << tab << "'s close button is not on the tab control\n";
        const RECT item = TabItemRect(static_cast<int>(tab));
        // The button sits 5 pixels in from the item's right edge: an item with right 200 and top 2
        // wants it at (175, 4), so it ends at 195.
        const Placement atItem = {item.right - 25, item.top + 2, 20, 20};
        const Placement place = PlaceInParent(button);
        if (!(place == atItem))
            broken << "tab " << tab << "'s close button is at " << place << ", its item wants " << atItem << "\n";
    }

    // The loop above went from the lists to the windows. These two counts go the other way and
    // find a button or view window still on the tab control that belongs to no open tab.
    const std::size_t buttons = CloseButtonsInTabControl().size();
    if (buttons != count)
        broken << "the tab control holds " << buttons << " \"X\" buttons for " << count << " open tabs\n";
    const std::vector<HWND> viewWindows = TabControlChildrenOfClass(kFakeViewWindowClass);
    if (viewWindows.size() != count)
        broken << "the tab control holds " << viewWindows.size() << " view windows for " << count << " open tabs\n";

    // -1, nothing selected, passes even with tabs open.
    const int current = clsWKE.CurrentIndex();
    if (current < -1 || current >= TabCount)
        broken << "the selected item " << current << " is no open tab\n";
    // A view window that is in no list gets tab -1 and must be hidden. The test for tab >= 0
    // matters when nothing is selected: without it, -1 would equal current and the stray window
    // would be expected to show.
    for (HWND viewWindow : viewWindows) {
        const auto held = std::find(clsWKE.ViewWindows.begin(), clsWKE.ViewWindows.end(), viewWindow);
        const int tab = held == clsWKE.ViewWindows.end() ? -1 : static_cast<int>(held - clsWKE.ViewWindows.begin());
        const bool shouldShow = tab >= 0 && tab == current;
        if (Shown(viewWindow) != shouldShow)
            broken << "the view window of tab " << tab << " is " << (Shown(viewWindow) ? "shown" : "hidden")
                   << " with tab " << current << " current\n";
    }
    return broken.str();
}

::testing::AssertionResult TabInvariantsHold()
{
    const std::string broken = BrokenTabInvariants();
    if (broken.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "with " << TabCount << " open tabs:\n" << broken;
}

void ExpectListsHoldTabCount(const char* when)
{
    const std::size_t count = static_cast<std::size_t>(TabCount);
    EXPECT_EQ(clsWKE.Titles.size(), count) << when;
    EXPECT_EQ(clsWKE.URLs.size(), count) << when;
    EXPECT_EQ(clsWKE.Views.size(), count) << when;
    EXPECT_EQ(clsWKE.ViewWindows.size(), count) << when;
    // Stricter than BrokenTabInvariants: a lone null entry with no tab open fails here.
    EXPECT_EQ(CloseButtons.size(), count) << when;
    EXPECT_EQ(TabItemCount(), TabCount) << when;
}

std::vector<WebView> OpenViews()
{
    // Takes the smaller of the two counts so the copy stays inside the list even when they
    // disagree: TabCount 3 with 2 views gives 2, and a negative TabCount gives none.
    const std::size_t count = TabCount < 0 ? 0 : std::min(static_cast<std::size_t>(TabCount), clsWKE.Views.size());
    return std::vector<WebView>(clsWKE.Views.begin(), clsWKE.Views.begin() + count);
}

bool TabSetState::operator==(const TabSetState& other) const
{
    // The lists compare element by element, so the same tabs in another order are a different
    // state.
    return tabCount == other.tabCount && views == other.views && titles == other.titles && urls == other.urls &&
           items == other.items && current == other.current && caption == other.caption &&
           addressBox == other.addressBox;
}

namespace {

template <typename Element>
void PrintList(std::ostream& out, const char* name, const std::vector<Element>& list)
{
    out << "  " << name << ":";
    // The brackets make an empty text visible: one empty title prints " []", while an empty list
    // prints nothing after the colon.
    for (const Element& element : list)
        out << " [" << element << "]";
    out << "\n";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const TabSetState& state)
{
    out << "\n  " << state.tabCount << " open tabs, tab " << state.current << " current\n";
    PrintList(out, "views", state.views);
    PrintList(out, "titles", state.titles);
    PrintList(out, "addresses", state.urls);
    PrintList(out, "items", state.items);
    return out << "  caption [" << state.caption << "], address box [" << state.addressBox << "]\n";
}

TabSetState ObserveTabSet()
{
    TabSetState state;
    state.tabCount = TabCount;
    state.views = clsWKE.Views;
    state.titles = clsWKE.Titles;
    state.urls = clsWKE.URLs;
    // Counted and read from the tab control itself, so the snapshot also shows item texts that
    // differ from Titles.
    const int items = TabItemCount();
    for (int item = 0; item < items; ++item)
        state.items.push_back(TabItemText(item));
    // Straight from the tab control: CurrentIndex answers 0 once the engine
    // is no longer ready.
    state.current = static_cast<int>(SendMessageA(TabControlHandle, TCM_GETCURSEL, 0, 0));
    state.caption = WindowText(MainWindowHandle);
    state.addressBox = WindowText(AddressBoxHandle);
    return state;
}
