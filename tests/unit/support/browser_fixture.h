// The browser's real main window in the test process, started by MainLoop's
// own steps (PrepareBrowserState, the engine bound, OpenMainWindow) with a
// fake engine, or none, in place of LoadWKE and without the loop; the test
// program's main prepares the process as the program does (PrepareProcess).
// The teardown takes the window down without letting its WM_DESTROY end
// the process.
#pragma once

#include "engine/wke_api.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/placement_output.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class Browser {
public:
    enum class EngineKind { Fake, None };

    explicit Browser(EngineKind kind = EngineKind::Fake);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    HWND window() const { return window_; }
    FakeEngine& engine() { return *engine_; }

    // Opens a tab through the toolbar's Add command, the engine handing out
    // view; returns the new tab's index, or -1 when none opened.
    std::int32_t AddTab(WebView view);
    // The toolbar command or control notification, as a WM_COMMAND to the
    // main window.
    void Command(int id, int code, HWND from = nullptr);

private:
    std::unique_ptr<FakeEngine> engine_;
    HWND window_ = nullptr;
};

// Takes a main window down without running its WM_DESTROY handler, which
// would end the process.
void DestroyMainWindowQuietly(HWND window);

// Handles every message already queued for this thread, through the main
// loop's own per-message step.
void PumpPendingMessages();

// The tab control's items.
int TabItemCount();
std::string TabItemText(int index);   // read with TCM_GETITEMA
RECT TabItemRect(int index);
void SelectTab(int index);             // TCM_SETCURSEL; -1 selects none

std::string WindowText(HWND window);   // GetWindowTextA
std::string ClassOf(HWND window);

// A window's rectangle in its parent's client coordinates.
Placement PlaceInParent(HWND window);

// The direct children of the tab control that are "X" buttons.
std::vector<HWND> CloseButtonsInTabControl();

// Trace expectations: the text padded with spaces to the next 14-column
// stop strictly beyond it, a signed field, and a whole line as written.
std::string Cell(const std::string& text);
std::string Signed(std::int32_t value);
std::string Unsigned(HWND window);
std::string Line(const std::string& text);

// GBK texts of the browser.
extern const std::string kNewTabGbk;        // 新标签
extern const std::string kLoadingGbk;       // 正在加载...
extern const std::string kFiveSpaces;
