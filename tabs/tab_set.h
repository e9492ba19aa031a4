// The tab set clsWKE: one web view per tab, kept in lists that share the
// tab control's item indices, with the number of open tabs and each tab's
// close button beside it.
#pragma once

#include "engine/wke_api.h"
#include "ui/support/layout.h"

#include <cstdint>
#include <string>
#include <vector>

class TabSet {
public:
    HWND TabHandle = nullptr;
    // The page area inside the tab control, in its client coordinates.
    Placement PageRect = {};
    std::vector<std::string> Titles;
    std::vector<std::string> URLs;
    std::vector<WebView> Views;
    std::vector<HWND> ViewWindows;

    // Records the tab control, removes its design-time items and measures
    // the page area; only once the engine is ready.
    void AttachTabControl(HWND tabControl);
    // The lowest open tab holding view, or -1.
    std::int32_t FindWKE(WebView view) const;
    // The tab control's selected item, -1 for none.
    std::int32_t CurrentIndex() const;

    // Opens a tab with its close button and a web view, loading address
    // when it is not empty. New-window requests that arrive while it runs
    // are opened once it is complete.
    void AddWKE(const std::string& caption, const std::string& address);
    // True while AddWKE runs: a tab opened now would be stored before the
    // one being opened.
    bool IsOpeningTab() const { return openingDepth_ > 0; }
    // Keeps a new-window request of view's page for when the tab being
    // opened is complete.
    void DeferNewWindow(WebView view, const std::string& address);
    // Shows the current tab's page alone and follows it with the window
    // caption and the address box.
    void ChangeChildWindow();
    // Fits the current page to the tab control.
    void ResizeChildWindow();
    // Sets the caption of item index; of the row only the items it moved,
    // and itself, repaint.
    void SetTabCaption(std::int32_t index, const std::string& caption);
    // Puts every close button on its own item, wherever the row has moved:
    // after a scroll, a close, a new caption, a new size.
    void PlaceCloseButtons();
    // As the tab control is about to paint: the close buttons and scroll
    // arrows over what it paints are painted again after it.
    void RepaintControlsOverRow() const;
    // Closes the tab at index; an index outside the open tabs is ignored.
    void CloseTab(std::int32_t index);
    // Clears WKEReady and destroys every tab's windows.
    void Dispose();

    void Stop();
    void GoBack();
    void GoForward();
    void Reload();
    // Loads an address into the current tab, or into a new one when no tab
    // is current.
    void LoadURL(const std::string& address);

    // True when index names an open tab that every list holds. Between the
    // shrinking of the lists and of TabCount while a tab closes, and during
    // Dispose, they disagree; nothing then touches the lists.
    bool HoldsTab(std::int32_t index) const;
    bool ListsAgreeWithTabCount() const;

private:
    struct DeferredWindow {
        WebView requestedBy;
        std::string address;
    };

    void MeasurePage();
    // The five lists grow and shrink together, in this order: ViewWindows,
    // CloseButtons, Views, Titles, URLs.
    void GrowLists(std::size_t count);
    void RemoveFromLists(std::int32_t index);
    // After Dispose: Titles, URLs, Views and ViewWindows one empty element
    // each, in this order, and every close-button slot empty.
    void ResetLists();
    void OpenTab(const std::string& caption, const std::string& address);
    void OpenDeferredWindows();
    // Selects item index and tells the main window as the tab control does
    // for a user's click.
    void SelectAsUserWould(std::int32_t index);

    int openingDepth_ = 0;
    bool openingDeferred_ = false;
    std::vector<DeferredWindow> deferredWindows_;
};

extern TabSet clsWKE;

// Number of open tabs.
extern std::int32_t TabCount;
// Per tab, its "X" close button.
extern std::vector<HWND> CloseButtons;

// The caption of a tab that opens loading an address: 正在加载... in GBK.
extern const char kLoadingCaption[];

// Removes element index, moving the later ones down; out of range does
// nothing.
template <typename Element>
void RemoveAt(std::vector<Element>& list, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return;
    list.erase(list.begin() + index);
}

// The index of the tab whose close button is target, or -1. Buttons are
// looked for only while tabs are open.
std::int32_t FindCloseButton(const std::vector<HWND>& closeButtons, std::int32_t tabCount, HWND target);

// Moves the close button of tab index to its item, unless it stands there
// already: a move repaints the button and the item under it.
void PlaceCloseButton(HWND tabControl, std::int32_t index, HWND closeButton);

// After tab index's caption changed width: its button and those of every
// later tab, whose items have moved with it.
void PlaceCloseButtonsFrom(HWND tabControl, std::int32_t index, const std::vector<HWND>& closeButtons);
