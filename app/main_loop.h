// The process: start-up, the one message loop and the caption used where no
// page title applies.
#pragma once

#include <windows.h>
#include <string>

extern std::string DefaultCaption;

// The program's own module, kept for classes, windows and resources.
extern HINSTANCE ModuleHandle;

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
