/*
 * Turns browser commands into engine calls on the current tab's view, looked up afresh for each
 * command; without a view they do nothing, except that loading an address with no current tab
 * opens one.
 */
#include "tabs/tab_set.h"

#include "engine/wke_binding.h"
#include "engine/wke_text.h"
#include "ui/support/trace.h"
#include "ui/support/window_ops.h"

namespace {

// The current tab's view, or 0 when there is none to act on.
WebView CurrentView(const TabSet& tabs)
{
    if (WKEReady == 0)
        return 0;
    std::int32_t current = tabs.CurrentIndex();
    return tabs.HoldsTab(current) ? tabs.Views[current] : 0;
}

}  // namespace

void TabSet::Stop()
{
    if (WebView view = CurrentView(*this)) {
        if (!WKEApi.wkeIsLoadComplete(view))
            WKEApi.wkeStopLoading(view);
    }
}

void TabSet::GoBack()
{
    if (WebView view = CurrentView(*this)) {
        if (WKEApi.wkeCanGoBack(view))
            WKEApi.wkeGoBack(view);
    }
}

void TabSet::GoForward()
{
    if (WebView view = CurrentView(*this)) {
        if (WKEApi.wkeCanGoForward(view))
            WKEApi.wkeGoForward(view);
    }
}

void TabSet::Reload()
{
    if (WebView view = CurrentView(*this))
        WKEApi.wkeReload(view);
}

void TabSet::LoadURL(const std::string& address)
{
    // Checked here as well, because the 0 from CurrentView does not tell an unready engine from a
    // missing view, and the branch below opens a tab without asking it.
    if (WKEReady == 0)
        return;
    std::int32_t current = CurrentIndex();
    if (current < 0) {
        AddWKE(kLoadingCaption, address);
        ChangeChildWindow();
        return;
    }
    WebView view = CurrentView(*this);
    if (view == 0)
        return;
    if (!WKEApi.wkeIsLoadComplete(view))
        WKEApi.wkeStopLoading(view);
    SetTabCaption(current, kLoadingCaption);
    // The new caption can change the item's width and shift the later ones, so the buttons are
    // placed after it.
    PlaceCloseButtons();
    WKEApi.wkeLoadURL(view, LocalToUtf8(address).c_str());
    Trace({"LoadURL-->Wait"});
}
