/*
 * Holds one shared failure record that keeps the first noted step until cleared, and computes the
 * growing pause between attempts.
 */
#include "ui/creation_failure.h"

CreationFailure MainWindowFailure;

void NoteCreationFailure(const std::string& step, DWORD error)
{
    if (!MainWindowFailure.step.empty())
        return;
    MainWindowFailure.step = step;
    MainWindowFailure.error = error;
}

void ClearCreationFailure()
{
    MainWindowFailure = CreationFailure();
}

DWORD PauseBeforeAttemptMs(int attempt)
{
    constexpr DWORD kPauseStepMs = 100;
    // Attempts 1, 2, 3 give 0, 100, 200 ms.
    return attempt <= 1 ? 0 : kPauseStepMs * static_cast<DWORD>(attempt - 1);
}
