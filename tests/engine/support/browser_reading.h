// What a test reads of a running browser, and the toolbar and tab input it
// gives, beyond what BrowserRun offers: each through the browser's own
// windows, across the process boundary.
#pragma once

#include "tests/engine/support/browser_run.h"

#include <string>

// A toolbar command, as its button sends it.
void SendCommand(const BrowserRun& browser, int id);
// A press and release of the "X" of tab index, which the browser's loop
// takes; false when there is no such tab.
bool PressTabClose(const BrowserRun& browser, int index);

// The main window's caption and its length in characters (-1 when the
// window does not answer).
std::string CaptionOf(const BrowserRun& browser);
int CaptionLengthOf(const BrowserRun& browser);
std::string AddressBoxTextOf(const BrowserRun& browser);
// The text of tab index of another process's tab control; TCM_GETITEM
// writes into memory of the control's own process.
std::string TabCaptionIn(HANDLE process, HWND tabControl, int index);
std::string TabCaptionOf(const BrowserRun& browser, int index);
HWND VisiblePageOf(const BrowserRun& browser);

// Whether the browser's thread takes a message within deadlineMs, and how
// long it took.
bool Answers(const BrowserRun& browser, DWORD deadlineMs, DWORD* took = nullptr);
