/*
 * Brings up the browser's real main window for a test, takes it down again, and reads its controls
 * back through window messages. The constructor binds the engine before it opens the window; the
 * destructor takes down the window, then the engine, then resets the browser's globals. Those
 * globals belong to the whole process, so one Browser should live at a time. The free functions
 * work on the global TabControlHandle or on a window passed in, and the last few build expected
 * trace text.
 */
#include <gtest/gtest.h>

#include "tests/unit/support/browser_fixture.h"

#include "app/main_loop.h"
#include "engine/wke_binding.h"
#include "tabs/tab_set.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/support/control_data.h"
#include "ui/support/scaling.h"

#include <commctrl.h>

const std::string kNewTabGbk = "\xD0\xC2\xB1\xEA\xC7\xA9";
const std::string kLoadingGbk = "\xD5\xFD\xD4\xDA\xBC\xD3\xD4\xD8...";
const std::string kFiveSpaces(5, ' ');

namespace {

// The globals outlive a Browser, so these values are what the next one in the same process starts
// from.
void ResetBrowserGlobals()
{
    clsWKE = TabSet();
    TabCount = 0;
    CloseButtons.clear();
    ScaleFactorX = 0.0f;
    ScaleFactorY = 0.0f;
    MainWindowHandle = nullptr;
    ToolbarHandle = nullptr;
    ToolbarHeight = 0;
    Command1Handle = nullptr;
    AddressBoxHandle = nullptr;
    GoButtonHandle = nullptr;
    TabControlHandle = nullptr;
    WKEReady = 0;
}

}  // namespace

Browser::Browser(EngineKind kind)
{
    // MainLoop's steps, the fake engine bound where LoadWKE binds the real
    // one, the loop not run. The process was prepared once, by the test
    // program's main.
    PrepareBrowserState();
    // With EngineKind::None engine_ stays null, so neither engine() nor AddTab may be used.
    if (kind == EngineKind::Fake) {
        engine_ = std::make_unique<FakeEngine>();
        engine_->makeViewWindows = true;
    }
    window_ = OpenMainWindow();
    PumpPendingMessages();
}

Browser::~Browser()
{
    // The view windows go with the main window: a test's hook is over.
    if (engine_)
        engine_->whenViewWindowDestroyed = nullptr;
    // The fake must still be alive here: a view window going down takes itself off the fake's list
    // through FakeEngine::active.
    DestroyMainWindowQuietly(window_);
    PumpPendingMessages();
    engine_.reset();
    ResetBrowserGlobals();
}

std::int32_t Browser::AddTab(WebView view)
{
    // Success is read from TabCount alone: 2 growing to 3 gives index 2, no growth gives -1.
    std::int32_t before = TabCount;
    engine_->viewsToCreate.push_back(view);
    Command(ID_TB_ADD, 0, ToolbarHandle);
    return TabCount > before ? TabCount - 1 : -1;
}

void Browser::Command(int id, int code, HWND from)
{
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(from));
}

void DestroyMainWindowQuietly(HWND window)
{
    if (!IsWindow(window))
        return;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
    // The window's own procedure no longer sees any message, so the record is freed by hand, and
    // taken off the window first so that no property points at freed memory.
    if (ControlData* record = GetControlData(window)) {
        RemovePropA(window, kControlDataProperty);
        FreeControlData(record);
    }
    DestroyWindow(window);
}

void PumpPendingMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        ProcessLoopMessage(message);
}

int TabItemCount()
{
    return static_cast<int>(SendMessageA(TabControlHandle, TCM_GETITEMCOUNT, 0, 0));
}

std::string TabItemText(int index)
{
    char text[260] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!SendMessageA(TabControlHandle, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item)))
        return "<no item " + std::to_string(index) + ">";
    // The control may point pszText at its own storage instead of filling the buffer, so the text
    // is read through the item.
    return item.pszText ? std::string(item.pszText) : std::string();
}

RECT TabItemRect(int index)
{
    RECT item = {};
    SendMessageA(TabControlHandle, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    return item;
}

void SelectTab(int index)
{
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so a caller that wants the page switched must ask for
    // that itself.
    SendMessageA(TabControlHandle, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string WindowText(HWND window)
{
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window)
{
    char name[260] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

Placement PlaceInParent(HWND window)
{
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
    return {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
}

std::vector<HWND> CloseButtonsInTabControl()
{
    std::vector<HWND> buttons;
    for (HWND child = GetWindow(TabControlHandle, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == "Button" && WindowText(child) == "X")
            buttons.push_back(child);
    }
    return buttons;
}

std::string Cell(const std::string& text)
{
    // A text that ends on a stop moves to the next one: 3 characters get 11 spaces, 14 get another
    // 14.
    std::size_t stop = (text.size() / 14 + 1) * 14;
    return text + std::string(stop - text.size(), ' ');
}

std::string Signed(std::int32_t value)
{
    if (value < 0)
        return std::to_string(value);
    // Appended rather than prefixed: GCC 12 warns falsely about the copy
    // that " " + text inlines here.
    std::string text(1, ' ');
    text += std::to_string(value);
    return text;
}

std::string Unsigned(HWND window)
{
    return std::to_string(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
}

std::string Line(const std::string& text)
{
    return text + "\r\n";
}
