/*
 * Keeps the per-tab lists in step with the tab control's items and places the close buttons on
 * those items. One index addresses the item and its entry in every list, while TabCount and
 * CloseButtons are globals beside the TabSet object. Lists and count change in separate steps, so
 * HoldsTab checks both before an index is used.
 */
#include "tabs/tab_set.h"

#include "engine/wke_binding.h"
#include "tabs/tab_row.h"
#include "ui/support/window_ops.h"

#include <commctrl.h>

TabSet clsWKE;
std::int32_t TabCount = 0;
std::vector<HWND> CloseButtons;

const char kLoadingCaption[] = "\xD5\xFD\xD4\xDA\xBC\xD3\xD4\xD8...";

std::int32_t FindCloseButton(const std::vector<HWND>& closeButtons, std::int32_t tabCount, HWND target)
{
    // Emptied slots hold null, so a null target would otherwise match one of them.
    if (tabCount <= 0 || target == nullptr)
        return -1;
    for (std::size_t index = 0; index < closeButtons.size(); ++index) {
        if (closeButtons[index] == target)
            return static_cast<std::int32_t>(index);
    }
    return -1;
}

void PlaceCloseButton(HWND tabControl, std::int32_t index, HWND closeButton)
{
    if (closeButton == nullptr)
        return;
    RECT item = {};
    SendMessageA(tabControl, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    POINT origin = CloseButtonOrigin(item);
    RECT now = {};
    if (GetWindowRect(closeButton, &now)) {
        // Only the upper left corner is mapped; right and bottom stay in screen coordinates and
        // aren't used.
        MapWindowPoints(nullptr, tabControl, reinterpret_cast<POINT*>(&now), 1);
        if (now.left == origin.x && now.top == origin.y)
            return;
    }
    SetControlPos(closeButton, origin.x, origin.y);
}

// Runs to the end of the list, not to TabCount: CloseTab calls this when the list is already
// shorter but TabCount is not yet lowered.
void PlaceCloseButtonsFrom(HWND tabControl, std::int32_t index, const std::vector<HWND>& closeButtons)
{
    for (std::size_t button = index < 0 ? 0 : static_cast<std::size_t>(index); button < closeButtons.size(); ++button)
        PlaceCloseButton(tabControl, static_cast<std::int32_t>(button), closeButtons[button]);
}

// Closing one of 3 tabs leaves lists of 2 while TabCount is still 3, so this is false until the
// count drops.
bool TabSet::ListsAgreeWithTabCount() const
{
    std::size_t count = TabCount < 0 ? 0 : static_cast<std::size_t>(TabCount);
    // Before the first tab the close-button list holds one empty slot.
    bool buttonsAgree = CloseButtons.size() == count || (count == 0 && CloseButtons.size() == 1);
    return Titles.size() == count && URLs.size() == count && Views.size() == count &&
           ViewWindows.size() == count && buttonsAgree;
}

bool TabSet::HoldsTab(std::int32_t index) const
{
    return index >= 0 && index < TabCount && ListsAgreeWithTabCount();
}

// New slots start as null windows, zero views and empty strings.
void TabSet::GrowLists(std::size_t count)
{
    ViewWindows.resize(count);
    CloseButtons.resize(count);
    Views.resize(count);
    Titles.resize(count);
    URLs.resize(count);
}

// Leaves TabCount to the caller, and drops the handles without destroying their windows, which
// must happen first.
void TabSet::RemoveFromLists(std::int32_t index)
{
    RemoveAt(ViewWindows, index);
    RemoveAt(CloseButtons, index);
    RemoveAt(Views, index);
    RemoveAt(Titles, index);
    RemoveAt(URLs, index);
}

void TabSet::ResetLists()
{
    Titles.assign(1, std::string());
    URLs.assign(1, std::string());
    Views.assign(1, 0);
    ViewWindows.assign(1, nullptr);
    // Keeps its length, unlike the other lists.
    CloseButtons.assign(CloseButtons.size(), nullptr);
}

void TabSet::MeasurePage()
{
    RECT client = {};
    GetClientRect(TabHandle, &client);
    PageRect = PageRectFromClient(client);
}

void TabSet::AttachTabControl(HWND tabControl)
{
    if (WKEReady == 0)
        return;
    // Must be set before MeasurePage, which reads it.
    TabHandle = tabControl;
    SendMessageA(TabHandle, TCM_DELETEALLITEMS, 0, 0);
    MeasurePage();
    // The pages and the "X" buttons go on the tab control: it must not
    // paint over them each time its row changes.
    ClipTabChildren(TabHandle);
}

std::int32_t TabSet::FindWKE(WebView view) const
{
    if (WKEReady == 0)
        return -1;
    // The second bound matters while a tab closes, when Views can be shorter than TabCount.
    for (std::int32_t index = 0; index < TabCount && static_cast<std::size_t>(index) < Views.size(); ++index) {
        if (Views[index] == view)
            return index;
    }
    return -1;
}

void TabSet::SetTabCaption(std::int32_t index, const std::string& caption)
{
    // Must be built before the text changes, as it records the old item positions.
    TabRowRepaint rowRepaint(TabHandle, {index});
    SetTabItemText(TabHandle, caption, index);
    rowRepaint.LimitTo();
}

void TabSet::RepaintControlsOverRow() const
{
    if (WKEReady == 0 || TabHandle == nullptr)
        return;
    RepaintChildrenOverPaint(TabHandle, CloseButtons);
}

// Gives 0, not -1, while WKEReady is 0, so callers test WKEReady themselves.
std::int32_t TabSet::CurrentIndex() const
{
    if (WKEReady == 0)
        return 0;
    return static_cast<std::int32_t>(SendMessageA(TabHandle, TCM_GETCURSEL, 0, 0));
}
