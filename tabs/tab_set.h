// The tab set: one web view per tab, kept in lists that share the tab
// control's item indices.
#pragma once

#include "engine/wke_api.h"

#include <cstdint>
#include <string>
#include <vector>

// The page area inside the tab control, in its client coordinates; the
// last two members are a width and a height.
struct PageRectangle {
    std::int32_t left;
    std::int32_t top;
    std::int32_t width;
    std::int32_t height;
};

class TabSet {
public:
    HWND TabHandle = nullptr;
    PageRectangle PageRect = {};
    std::vector<std::string> Titles;
    std::vector<std::string> URLs;
    std::vector<WebView> Views;
    std::vector<HWND> ViewWindows;

    // Loads an address into the current tab, or into a new one.
    void LoadURL(const std::string& address);
    // Closes the tab at index; an index outside the open tabs is ignored.
    void CloseTab(std::int32_t index);
    // Destroys every tab's windows and clears WKEReady.
    void Dispose();
};

extern TabSet clsWKE;

// Number of open tabs.
extern std::int32_t TabCount;
// Per tab, its "X" close button.
extern std::vector<HWND> CloseButtons;

// The index of the tab whose close button is target, or -1. Buttons are
// looked for only while tabs are open.
std::int32_t FindCloseButton(const std::vector<HWND>& closeButtons, std::int32_t tabCount, HWND target);
