// Waiting on a condition with a deadline while this thread's windows get
// their messages (the engine delivers its notifications through them).
#pragma once

#include <windows.h>

#include <functional>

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
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= deadlineMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, deadlineMs - elapsed < 10 ? deadlineMs - elapsed : 10,
                                  QS_ALLINPUT);
    }
}
