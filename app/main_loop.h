// The process: start-up and the one message loop.
#pragma once

#include "ui/support/shared_windows.h"

#include <windows.h>

struct CreationFailure;

// The trace line of a start whose main window could not be made, naming the
// step that failed and the system's error code.
std::string MainWindowFailureLine(const CreationFailure& failure);

// Start-up in its order (PrepareProcess, then MainLoop); returns the exit
// status once the loop has ended.
int RunPelitravion();

// Prepares the browser's state, binds the engine, opens the main window and
// runs the message loop until GetMessageW returns 0.
void MainLoop();

// The steps of start-up, in their order, each on its own so that the
// in-process tests start the browser as the program does, all but the loop.
// The process: the locale the engine's texts are converted into, the
// module, the common controls' classes, the control IDs.
void PrepareProcess();
// The tab set's empty close-button slot and the caption where no page
// title applies, before anything reads them.
void PrepareBrowserState();
// (LoadWKE binds the engine here, before the window: creating the window
// attaches the tab set, which does nothing while the engine is not ready.)
// The main window, shown; 0, with the failure traced and the engine
// released, when it cannot be made.
HWND OpenMainWindow();
// Every message of the thread through ProcessLoopMessage until GetMessageW
// returns 0.
void RunMessageLoop();

// One message of the loop: a left-button press on a tab's close button
// closes that tab first; every message is then translated and dispatched.
void ProcessLoopMessage(const MSG& message);
