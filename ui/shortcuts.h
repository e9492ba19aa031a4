// The keyboard shortcuts of Windows browsers, wherever the keyboard is in
// the main window (the address box, the toolbar, a page): each one does what
// its button or click does, through the same handler, so the trace is that
// of the click. Keys the page needs (Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+F,
// arrows, Backspace) are none of them.
#pragma once

#include <windows.h>

enum class ShortcutAction {
    kNone,
    kFocusAddress,   // Ctrl+L, Alt+D, F6: the address box, its text selected
    kAddTab,         // Ctrl+T: Add
    kCloseTab,       // Ctrl+W, Ctrl+F4: the current tab's X
    kNextTab,        // Ctrl+Tab, Ctrl+PgDn
    kPreviousTab,    // Ctrl+Shift+Tab, Ctrl+PgUp
    kSelectTab,      // Ctrl+1 .. Ctrl+8: that tab
    kLastTab,        // Ctrl+9
    kBack,           // Alt+Left
    kForward,        // Alt+Right
    kRefresh,        // F5, Ctrl+R
    kStop,           // Esc, while the page loads
};

struct Shortcut {
    ShortcutAction action;
    int tab;   // kSelectTab: the tab's index from 0
};

// The shortcut of a key press (WM_KEYDOWN, or WM_SYSKEYDOWN with Alt) with
// the modifiers held; kNone for every other key.
Shortcut ShortcutForKey(unsigned virtualKey, bool control, bool shift, bool alt);

// The tab a tab shortcut picks among count tabs, the current one being
// current (-1 for none); -1 when it picks none.
int TabForShortcut(const Shortcut& shortcut, int current, int count);

// The main loop's step for one message: true when the message was a
// shortcut of the main window's and has been carried out, and so is not to
// be dispatched.
bool TakeShortcut(const MSG& message);

// The keyboard to the current tab's page, as after an address is loaded.
void FocusCurrentPage();
