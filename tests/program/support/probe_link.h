// The test's end of the line to the probe engine inside a running
// Pelitravion (engines/probe/probe_protocol.h): finding its control window,
// sending it commands, waiting for the browser's thread to catch up.
#pragma once

#include <windows.h>

#include <string>

// The probe's control window in the given process, or 0.
HWND FindProbeControl(DWORD processId);
// The probe's control window whose library lies in folder (a Windows path,
// compared without regard to case or a final backslash), or 0.
HWND FindProbeControlInFolder(const std::string& folder);

// The visible main window of the process that owns the control window, or 0.
HWND MainWindowBesideProbe(HWND control);

// Sends one command and gives the probe's reply; false when the window is
// gone or has not answered within timeoutMs.
bool AskProbe(HWND control, const std::string& command, std::string* reply, DWORD timeoutMs = 5000);

// Posts a barrier behind every message already posted to the browser's
// thread and waits until the browser's loop has passed it; false when it
// does not within timeoutMs.
bool SettleProbe(HWND control, DWORD timeoutMs = 5000);
