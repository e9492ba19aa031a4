// Why the main window could not be made: the step that failed first, with
// the error code the system left.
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
