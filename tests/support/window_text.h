// The texts of another process's windows: its caption or control text, and
// its class.
#pragma once

#include <windows.h>

#include <string>

// GetWindowTextA's text, however long; "" for a window without one. The
// window's own process answers, so a hung window costs a timeout.
inline std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

inline std::string ClassName(HWND window)
{
    char name[256] = {};
    const int length = GetClassNameA(window, name, sizeof name);
    return std::string(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The same through WM_GETTEXT with a timeout, for a window whose process may
// hang: "" when it does not answer within two seconds. At most 2047
// characters.
inline std::string TextOf(HWND window)
{
    char text[2048] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &copied);
    return text;
}

inline std::wstring WideTextOf(HWND window)
{
    wchar_t text[2048] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}
