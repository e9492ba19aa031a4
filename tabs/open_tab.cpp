#include "tabs/tab_set.h"

#include "engine/wke_binding.h"
#include "engine/wke_text.h"
#include "tabs/captions.h"
#include "tabs/notifications.h"
#include "tabs/tab_row.h"
#include "ui/support/trace.h"
#include "ui/support/window_ops.h"

#include <commctrl.h>

namespace {

constexpr UINT kTabItemMask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
constexpr int kTabItemTextCapacity = 10;
constexpr DWORD kCloseButtonStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
constexpr LONG kViewWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 700;

void InsertTabItem(HWND tabControl, std::int32_t index, std::string text)
{
    TCITEMA item = {};
    item.mask = kTabItemMask;
    item.pszText = &text[0];
    item.cchTextMax = kTabItemTextCapacity;
    item.iImage = 0;
    item.lParam = 0;
    SendMessageA(tabControl, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
}

HWND CreateCloseButton(HWND tabControl, const RECT& item)
{
    HWND button = CreateWindowExA(0, "Button", "X", kCloseButtonStyle, 0, 0, 0, 0, tabControl, nullptr, nullptr,
                                  nullptr);
    if (IsWindow(button)) {
        POINT origin = CloseButtonOrigin(item);
        SetControlPos(button, origin.x, origin.y);
        SetControlSize(button, kCloseButtonSize, kCloseButtonSize);
    }
    return button;
}

// The engine's window, still hidden and of no parent, takes the page's
// place first: becoming the tab control's child keeps its place, so it
// never shows over the tab row, and moving it there afterwards uncovers
// nothing that would have to be painted again.
void PlaceWhileHidden(HWND viewWindow, const Placement& page)
{
    if (!IsWindowVisible(viewWindow))
        SetWindowPos(viewWindow, nullptr, page.x, page.y, page.width, page.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// An engine that makes no view leaves no half-made tab behind: the item and
// the close button go again and the selection goes back where it was.
void TakeBackTab(HWND tabControl, std::int32_t index, HWND closeButton, LRESULT previousSelection)
{
    if (IsWindow(closeButton))
        DestroyWindow(closeButton);
    SendMessageA(tabControl, TCM_DELETEITEM, index, 0);
    SendMessageA(tabControl, TCM_SETCURSEL, previousSelection, 0);
    Trace({"AddWKE --> the engine made no view, no tab opened"});
}

}  // namespace

void TabSet::AddWKE(const std::string& caption, const std::string& address)
{
    ++openingDepth_;
    OpenTab(caption, address);
    --openingDepth_;
    if (openingDepth_ == 0)
        OpenDeferredWindows();
}

void TabSet::DeferNewWindow(WebView view, const std::string& address)
{
    deferredWindows_.push_back(DeferredWindow{view, address});
}

// Each deferred request opens its tab as it would have outside AddWKE, once
// the tab that held it back is complete; the page asking must still be
// open. Requests made while these open are taken in the same round.
void TabSet::OpenDeferredWindows()
{
    if (openingDeferred_)
        return;
    openingDeferred_ = true;
    while (!deferredWindows_.empty() && WKEReady != 0) {
        DeferredWindow request = deferredWindows_.front();
        deferredWindows_.erase(deferredWindows_.begin());
        std::int32_t asking = FindWKE(request.requestedBy);
        if (!HoldsTab(asking) || Views[asking] == 0)
            continue;
        AddWKE(kLoadingCaption, request.address);
        ChangeChildWindow();
    }
    deferredWindows_.clear();
    openingDeferred_ = false;
}

void TabSet::OpenTab(const std::string& caption, const std::string& address)
{
    if (WKEReady == 0 || !ListsAgreeWithTabCount())
        return;
    const std::int32_t index = TabCount;
    Trace({"AddWKE(" + caption + ")"});

    LRESULT previousSelection = SendMessageA(TabHandle, TCM_GETCURSEL, 0, 0);
    TabRowRepaint rowRepaint(TabHandle, {previousSelection, index});
    InsertTabItem(TabHandle, index, caption + kCaptionPadding);
    SendMessageA(TabHandle, TCM_SETCURSEL, index, 0);
    // Of the row, only the new item and the one that lost the selection
    // look different.
    rowRepaint.LimitTo();
    RECT item = {};
    SendMessageA(TabHandle, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    Trace({"Tab " + std::to_string(index) + " Position-->", TraceSigned(item.left), TraceSigned(item.top),
           TraceSigned(item.right), TraceSigned(item.bottom)});
    HWND closeButton = CreateCloseButton(TabHandle, item);
    Trace({"AddWKE --> Add wke"});

    WebView view = WKEApi.wkeCreateWebWindow(0, nullptr, 0, 0, kViewWidth, kViewHeight);
    if (view == 0) {
        TakeBackTab(TabHandle, index, closeButton, previousSelection);
        return;
    }
    // Registered before the tab is stored: a notification in between finds
    // no tab and is ignored.
    WKEApi.wkeOnCreateView(view, HandleWKECreateView, 0);
    WKEApi.wkeOnTitleChanged(view, HandleWKETitleChange, 0);
    WKEApi.wkeOnURLChanged2(view, HandleWKEURLChange, 0);
    HWND viewWindow = WKEApi.wkeGetWindowHandle(view);
    Trace({"AddWKE --> Add Bind And Prepaire"});

    GrowLists(static_cast<std::size_t>(index) + 1);
    ViewWindows[index] = viewWindow;
    CloseButtons[index] = closeButton;
    Views[index] = view;
    Titles[index] = std::string();
    URLs[index] = address;
    TabCount = index + 1;

    if (IsWindow(viewWindow)) {
        PlaceWhileHidden(viewWindow, PageRect);
        SetWindowStyle(viewWindow, kViewWindowStyle);
        SetParent(viewWindow, TabHandle);
        MoveWindow(viewWindow, PageRect.x, PageRect.y, PageRect.width, PageRect.height, TRUE);
    }
    WKEApi.wkeShowWindow(view, 1);
    Trace({"TabChildCount:", TraceSigned(TabCount)});

    // Only now that every list holds the tab, so every notification the
    // load causes finds it.
    if (!address.empty())
        WKEApi.wkeLoadURL(view, LocalToUtf8(address).c_str());
    Trace({"LoadURL-->Wait"});
}
