// The probe's snapshot of the browser's windows, read into values a test
// can compare (the line format is described at the top of
// engines/probe/probe.cpp).
#pragma once

#include "engine/wke_api.h"

#include <ostream>
#include <string>
#include <vector>

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    POINT Centre() const { return POINT{(left + right) / 2, (top + bottom) / 2}; }
    bool operator==(const Box& other) const;
    bool operator!=(const Box& other) const { return !(*this == other); }
};
std::ostream& operator<<(std::ostream& out, const Box& box);

struct SnapshotChild {
    int id = 0;
    std::string className;
    bool visible = false;
    Box rect;     // in the main window's client coordinates
    Box screen;
    std::string text;
};

struct SnapshotToolButton {
    int id = 0;   // 0 for a separator
    Box rect;     // in the toolbar's client coordinates
    Box screen;
};

struct SnapshotTab {
    Box rect;     // in the tab control's client coordinates
    Box screen;
    std::string text;
};

struct SnapshotCloseButton {
    HWND window = nullptr;
    bool visible = false;
    Box rect;     // in the tab control's client coordinates
    Box screen;
    std::string text;
};

struct SnapshotView {
    WebView number = 0;
    HWND window = nullptr;
    bool visible = false;
    std::string parent;   // "tabcontrol", "none" or "other"
    Box rect;
    std::string url;
};

struct BrowserSnapshot {
    bool hasMainWindow = false;
    HWND mainWindow = nullptr;
    bool visible = false;
    bool zoomed = false;
    Box window;
    Box normal;   // the restored rectangle
    int clientWidth = 0;
    int clientHeight = 0;
    std::string caption;
    int focusID = -1;
    std::vector<SnapshotChild> children;
    std::vector<SnapshotToolButton> toolButtons;
    bool hasCloseBox = false;
    Box closeBox;
    int tabCount = -1;
    int selectedTab = -1;
    std::vector<SnapshotTab> tabs;
    std::vector<SnapshotCloseButton> closeButtons;
    std::vector<SnapshotView> views;

    // The child of the main window with the control ID, or null.
    const SnapshotChild* Child(int id) const;
    // The close button lying where tab index's button belongs (20 x 20,
    // 25 pixels left of the item's right edge, 2 below its top), or null.
    const SnapshotCloseButton* CloseButtonOfTab(int index) const;
    // The numbers of the views whose windows are visible.
    std::vector<WebView> VisibleViews() const;
    std::vector<std::string> TabTexts() const;
};

// Reads the probe's reply to "snapshot"; false, with the reason, when it is
// not one.
bool ParseSnapshot(const std::string& reply, BrowserSnapshot* snapshot, std::string* error);
