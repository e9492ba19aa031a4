/*
 * Turns key presses into the main window's browser commands. TakeShortcut filters a message by
 * kind and target window, matches the key and held modifiers against a table, and hands the result
 * to Carry, which sends the messages a toolbar or tab click would cause. For tab moves,
 * TabForShortcut first works out the target index from plain numbers. The window handles,
 * TabCount, WKEReady and clsWKE are shared state, read again at each key press.
 */
#include "ui/shortcuts.h"

#include "engine/wke_binding.h"
#include "tabs/tab_set.h"
#include "ui/control_ids.h"
#include "ui/controls.h"

#include <commctrl.h>

namespace {

constexpr unsigned kKeyD = 'D', kKeyL = 'L', kKeyR = 'R', kKeyT = 'T', kKeyW = 'W';

// Several rows may share one action. Ctrl+1 to Ctrl+8 have no rows, because their result also
// carries a tab index, which ShortcutForKey computes.
struct KeyRow {
    unsigned key;
    bool control, shift, alt;
    ShortcutAction action;
};

// Exact modifiers: Ctrl+Shift+T or Ctrl+Alt+L are not these.
const KeyRow kShortcuts[] = {
    {kKeyL, true, false, false, ShortcutAction::kFocusAddress},
    {kKeyD, false, false, true, ShortcutAction::kFocusAddress},
    {VK_F6, false, false, false, ShortcutAction::kFocusAddress},
    {kKeyT, true, false, false, ShortcutAction::kAddTab},
    {kKeyW, true, false, false, ShortcutAction::kCloseTab},
    {VK_F4, true, false, false, ShortcutAction::kCloseTab},
    {VK_TAB, true, false, false, ShortcutAction::kNextTab},
    {VK_NEXT, true, false, false, ShortcutAction::kNextTab},
    {VK_TAB, true, true, false, ShortcutAction::kPreviousTab},
    {VK_PRIOR, true, false, false, ShortcutAction::kPreviousTab},
    {'9', true, false, false, ShortcutAction::kLastTab},
    {VK_LEFT, false, false, true, ShortcutAction::kBack},
    {VK_RIGHT, false, false, true, ShortcutAction::kForward},
    {VK_F5, false, false, false, ShortcutAction::kRefresh},
    {kKeyR, true, false, false, ShortcutAction::kRefresh},
    {VK_ESCAPE, false, false, false, ShortcutAction::kStop},
};

bool BelongsToMainWindow(HWND window)
{
    // A thread message has a null window; without this test it would equal a main window handle
    // that is still null and count as belonging.
    if (MainWindowHandle == nullptr || window == nullptr)
        return false;
    // The engine's view windows are owned popups or children of the tab control.
    return window == MainWindowHandle || IsChild(MainWindowHandle, window) ||
           GetAncestor(window, GA_ROOTOWNER) == MainWindowHandle;
}

// The order of the tests matters: the index is checked by HoldsTab before it subscripts Views, and
// the engine is asked only once it is ready and the tab has a view.
bool CurrentPageLoading()
{
    const std::int32_t current = clsWKE.CurrentIndex();
    if (WKEReady == 0 || !clsWKE.HoldsTab(current) || clsWKE.Views[current] == 0)
        return false;
    return !WKEApi.wkeIsLoadComplete(clsWKE.Views[current]);
}

// As a click on the toolbar's button sends it.
void PressToolbarButton(int id)
{
    SendMessageA(MainWindowHandle, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ToolbarHandle));
}

// As a click on the tab's item: the tab control selects it and tells the
// main window.
void PickTab(int index)
{
    HWND tabs = TabControlHandle;
    NMHDR header = {};
    header.hwndFrom = tabs;
    header.idFrom = static_cast<UINT_PTR>(ID_TABCONTROL1);
    header.code = static_cast<UINT>(TCN_SELCHANGING);
    // A nonzero answer to TCN_SELCHANGING forbids the change, so the selection then stays where it
    // is.
    if (SendMessageA(MainWindowHandle, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) != 0)
        return;
    // TCM_SETCURSEL sends neither TCN_SELCHANGING nor TCN_SELCHANGE by itself, which is why both
    // are sent by hand around it.
    SendMessageA(tabs, TCM_SETCURSEL, index, 0);
    header.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageA(MainWindowHandle, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void FocusAddressBox()
{
    SetFocus(AddressBoxHandle);
    // After the box's own focus handling, which leaves no selection.
    SendMessageA(AddressBoxHandle, EM_SETSEL, 0, -1);
}

void Carry(const Shortcut& shortcut)
{
    switch (shortcut.action) {
    case ShortcutAction::kFocusAddress:
        FocusAddressBox();
        break;
    case ShortcutAction::kAddTab:
        PressToolbarButton(ID_TB_ADD);
        break;
    case ShortcutAction::kCloseTab:
        // With no tab open or the engine not ready nothing is closed, yet TakeShortcut still
        // counts the key as used.
        if (TabCount > 0 && WKEReady != 0)
            clsWKE.CloseTab(clsWKE.CurrentIndex());
        break;
    case ShortcutAction::kNextTab:
    case ShortcutAction::kPreviousTab:
    case ShortcutAction::kSelectTab:
    case ShortcutAction::kLastTab: {
        // The index is -1 when there is no such tab, as for Ctrl+8 with three tabs open; the key
        // then does nothing.
        const int index = TabForShortcut(shortcut, clsWKE.CurrentIndex(), TabCount);
        if (index >= 0 && WKEReady != 0)
            PickTab(index);
        break;
    }
    case ShortcutAction::kBack:
        PressToolbarButton(ID_TB_BACK);
        break;
    case ShortcutAction::kForward:
        PressToolbarButton(ID_TB_FORWARD);
        break;
    case ShortcutAction::kRefresh:
        PressToolbarButton(ID_TB_REFRESH);
        break;
    case ShortcutAction::kStop:
        PressToolbarButton(ID_TB_STOP);
        break;
    case ShortcutAction::kNone:
        break;
    }
}

}  // namespace

Shortcut ShortcutForKey(unsigned virtualKey, bool control, bool shift, bool alt)
{
    // Digit keys have the character codes as their virtual key codes, so Ctrl+3 gives '3' - '1' =
    // 2, the third tab. '9' lies outside the range and is found in the table as the last tab.
    if (control && !shift && !alt && virtualKey >= '1' && virtualKey <= '8')
        return {ShortcutAction::kSelectTab, static_cast<int>(virtualKey - '1')};
    for (const KeyRow& row : kShortcuts) {
        if (row.key == virtualKey && row.control == control && row.shift == shift && row.alt == alt)
            return {row.action, 0};
    }
    return {ShortcutAction::kNone, 0};
}

int TabForShortcut(const Shortcut& shortcut, int current, int count)
{
    // Also keeps the remainders below from dividing by zero.
    if (count <= 0)
        return -1;
    switch (shortcut.action) {
    case ShortcutAction::kNextTab:
        // Wraps at the end: with 3 tabs and current 2, (2 + 1) % 3 = 0.
        return current < 0 ? 0 : (current + 1) % count;
    case ShortcutAction::kPreviousTab:
        // Adding count first keeps the dividend from going negative, which % would pass on: with 3
        // tabs and current 0, (0 + 3 - 1) % 3 = 2.
        return current < 0 ? count - 1 : (current + count - 1) % count;
    case ShortcutAction::kSelectTab:
        return shortcut.tab >= 0 && shortcut.tab < count ? shortcut.tab : -1;
    case ShortcutAction::kLastTab:
        return count - 1;
    default:
        return -1;
    }
}

bool TakeShortcut(const MSG& message)
{
    if ((message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) || !BelongsToMainWindow(message.hwnd))
        return false;
    // The high bit of GetKeyState marks a held key and makes the value negative. It reports the
    // state as of the messages already retrieved, so it fits this message even when the queue lags
    // behind the keyboard.
    const Shortcut shortcut = ShortcutForKey(static_cast<unsigned>(message.wParam), GetKeyState(VK_CONTROL) < 0,
                                             GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0);
    if (shortcut.action == ShortcutAction::kNone)
        return false;
    // Esc stops a load; otherwise it is the page's or the box's.
    if (shortcut.action == ShortcutAction::kStop && !CurrentPageLoading())
        return false;
    Carry(shortcut);
    return true;
}

void FocusCurrentPage()
{
    const std::int32_t current = clsWKE.CurrentIndex();
    if (WKEReady != 0 && clsWKE.HoldsTab(current) && clsWKE.ViewWindows[current] != nullptr)
        SetFocus(clsWKE.ViewWindows[current]);
}
