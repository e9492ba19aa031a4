// Waiting on a condition with a deadline, never a fixed sleep: the
// condition is checked at once and then every pollMs until it holds or
// deadlineMs have passed.
#pragma once

#include <windows.h>

#include <functional>

inline bool WaitUntil(const std::function<bool()>& condition, DWORD deadlineMs, DWORD pollMs = 10)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= deadlineMs)
            return false;
        Sleep(deadlineMs - elapsed < pollMs ? deadlineMs - elapsed : pollMs);
    }
}
