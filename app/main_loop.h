// The process: start-up and the one message loop.
#pragma once

#include "ui/support/shared_windows.h"

#include <windows.h>

struct CreationFailure;

// The trace line of a start whose main window could not be made, naming the
// step that failed and the system's error code.
std::string MainWindowFailureLine(const CreationFailure& failure);

// Start-up in its order; returns the exit status once the loop has ended.
int RunPelitravion();

// Binds the engine, creates the main window and runs the message loop until
// GetMessageA returns 0.
void MainLoop();

// One message of the loop: a left-button press on a tab's close button
// closes that tab first; every message is then translated and dispatched.
void ProcessLoopMessage(const MSG& message);
