// Finding the browser's main window from a test process: the visible
// top-level window of the browser's class that a given process owns.
// Parallel runs share one desktop, so the owner tells them apart.
#pragma once

#include "tests/support/window_text.h"

#include <windows.h>

#include <utility>

inline BOOL CALLBACK MatchVisibleMainWindow(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<std::pair<DWORD, HWND>*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->first && ClassName(window) == "FORM_PELITRAVION_FRMBROWSER_CLASS" &&
        IsWindowVisible(window)) {
        search->second = window;
        return FALSE;
    }
    return TRUE;
}

// The main window of process processId, or 0 while it has none visible.
inline HWND FindVisibleMainWindow(DWORD processId)
{
    std::pair<DWORD, HWND> search(processId, nullptr);
    EnumWindows(MatchVisibleMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.second;
}
