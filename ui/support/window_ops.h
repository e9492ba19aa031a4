// Small window operations used by the tab set and the main window. Those
// that take a window do nothing and answer 0 when it does not exist.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

BOOL SetControlPos(HWND window, int x, int y);
BOOL SetControlSize(HWND window, int width, int height);
BOOL GetControlSize(HWND window, int* width, int* height);
std::string GetControlText(HWND window);
// The window's text as UTF-16, every character kept; empty as above.
std::wstring GetControlTextWide(HWND window);
// Whether the user has changed an edit control's text since it was last
// set (EM_GETMODIFY); and forgetting that they did.
bool EditChangedByUser(HWND edit);
void ForgetUserChanges(HWND edit);
BOOL SetControlText(HWND window, const std::string& text);
LRESULT SetTabItemText(HWND tabControl, const std::string& text, int index);
LONG SetWindowStyle(HWND window, LONG style);

// Searches the whole form the window belongs to (climbing from a control
// to its top-level window first) for the first descendant with the ID.
HWND FindChildByID(HWND window, std::uint16_t id);
