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

// The same while this thread's windows get their messages: the engine
// delivers its notifications through them, so a test that waits for one
// must keep dispatching.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD deadlineMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition())
            return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= deadlineMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, deadlineMs - elapsed < 10 ? deadlineMs - elapsed : 10,
                                  QS_ALLINPUT);
    }
}
