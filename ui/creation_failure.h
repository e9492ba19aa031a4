// Why the main window could not be made: the step of the last attempt that
// failed first, with the error code the system left, and how often the
// whole creation is tried before the start gives up.
#pragma once

#include <windows.h>

#include <string>

struct CreationFailure {
    std::string step;   // empty while nothing has failed
    DWORD error = 0;
};

// The failure of the current (or last) attempt at making the main window.
extern CreationFailure MainWindowFailure;

// Notes a step that failed, unless an earlier step of the same attempt has:
// the first failure is the one that tells why.
void NoteCreationFailure(const std::string& step, DWORD error);

// A new attempt starts with nothing failed.
void ClearCreationFailure();

// A step can fail for a reason that passes (memory or handles short for a
// moment, a system service still starting): the creation is tried this
// many times in all, waiting a little longer before each new try.
constexpr int kCreationAttempts = 3;
DWORD PauseBeforeAttemptMs(int attempt);   // attempt counts from 1; 0 for the first
