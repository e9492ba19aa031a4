#include "tabs/tab_set.h"

#include "engine/wke_binding.h"
#include "tabs/tab_row.h"
#include "ui/support/shared_windows.h"
#include "ui/support/trace.h"
#include "ui/support/window_ops.h"

#include <commctrl.h>

namespace {

void MinimiseAndDestroy(HWND window)
{
    CloseWindow(window);
    DestroyWindow(window);
}

void ShowOnPage(HWND viewWindow, const Placement& page)
{
    MoveWindow(viewWindow, page.x, page.y, page.width, page.height, TRUE);
    ShowWindow(viewWindow, SW_SHOW);
}

}  // namespace

void TabSet::ChangeChildWindow()
{
    if (WKEReady == 0)
        return;
    std::int32_t current = CurrentIndex();
    if (current < 0 || !HoldsTab(current))
        return;
    Trace({"ChangeChildWindow-->" + std::to_string(current)});
    MeasurePage();
    for (std::int32_t index = 0; index < TabCount; ++index) {
        Trace({"ChangeChildWindow-->hidden", TraceSigned(index), TraceHandle(ViewWindows[index])});
        if (ViewWindows[index] != nullptr)
            ShowWindow(ViewWindows[index], SW_HIDE);
    }
    if (ViewWindows[current] != nullptr) {
        Trace({"ChangeChildWindow-->Resize Crr TabPage", TraceHandle(ViewWindows[current])});
        ShowOnPage(ViewWindows[current], PageRect);
    }
    // Selecting a tab may have scrolled the tab row; the buttons go with
    // their items.
    PlaceCloseButtons();
    SetControlText(MainWindowHandle, Titles[current].empty() ? DefaultCaption : Titles[current]);
    Trace({URLs[current]});
    Trace({"NewURL", ""});
    SetControlText(AddressBoxHandle, URLs[current]);
}

void TabSet::PlaceCloseButtons()
{
    if (WKEReady == 0 || !ListsAgreeWithTabCount())
        return;
    PlaceCloseButtonsFrom(TabHandle, 0, CloseButtons);
}

void TabSet::SelectAsUserWould(std::int32_t index)
{
    SendMessageA(TabHandle, TCM_SETCURSEL, index, 0);
    NMHDR header = {};
    header.hwndFrom = TabHandle;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(TabHandle));
    header.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageA(GetParent(TabHandle), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void TabSet::ResizeChildWindow()
{
    if (WKEReady == 0)
        return;
    // A wider or narrower tab control lays its row out anew.
    PlaceCloseButtons();
    std::int32_t current = CurrentIndex();
    if (current < 0 || !HoldsTab(current))
        return;
    MeasurePage();
    ShowWindow(ViewWindows[current], SW_HIDE);
    ShowOnPage(ViewWindows[current], PageRect);
}

void TabSet::CloseTab(std::int32_t index)
{
    if (WKEReady == 0 || !HoldsTab(index))
        return;
    // Cleared before the engine hears of the close: a notification for this
    // view arriving meanwhile finds no tab.
    WebView view = Views[index];
    Views[index] = 0;
    if (view == 0)
        return;
    const bool wasCurrent = CurrentIndex() == index;
    if (!WKEApi.wkeIsLoadComplete(view))
        WKEApi.wkeStopLoading(view);
    WKEApi.wkeDestroyWebWindow(view);
    MinimiseAndDestroy(ViewWindows[index]);
    MinimiseAndDestroy(CloseButtons[index]);
    SendMessageA(TabHandle, TCM_DELETEITEM, index, 0);
    Views[index] = 0;
    ViewWindows[index] = nullptr;

    RemoveFromLists(index);
    // The items after the closed one moved left, and a row that fits again
    // scrolls back to its start: every button follows its item.
    PlaceCloseButtonsFrom(TabHandle, 0, CloseButtons);
    --TabCount;
    if (TabCount == 0) {
        RepaintEmptyRow(TabHandle);
        SetControlText(MainWindowHandle, DefaultCaption);
        SetControlText(AddressBoxHandle, "");
        return;
    }
    // The page shown is gone: the tab now in its place (or the last one)
    // is shown instead, as if the user had picked it. A tab the engine
    // opened meanwhile is already selected and stays so.
    if (wasCurrent && CurrentIndex() < 0)
        SelectAsUserWould(index < TabCount ? index : TabCount - 1);
}

void TabSet::Dispose()
{
    WKEReady = 0;
    Trace({"clsWKE.Dispose()", TraceSigned(TabCount)});
    for (std::int32_t index = TabCount - 1; index >= 0; --index) {
        std::size_t slot = static_cast<std::size_t>(index);
        if (slot < Views.size() && slot < ViewWindows.size() && Views[slot] != 0) {
            MinimiseAndDestroy(ViewWindows[slot]);
            Views[slot] = 0;
            ViewWindows[slot] = nullptr;
        }
        if (slot < CloseButtons.size() && CloseButtons[slot] != nullptr) {
            MinimiseAndDestroy(CloseButtons[slot]);
            CloseButtons[slot] = nullptr;
        }
        SendMessageA(TabHandle, TCM_DELETEITEM, index, 0);
    }
    TabCount = 0;
    ResetLists();
}
