// What the benchmark programs share: starting a program of ours in its own
// folder with its output discarded, finding its main window once it is
// shown, ending it the way a user would, and a millisecond clock.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct BenchProcess {
    PROCESS_INFORMATION info = {};
    bool started = false;
};

// Milliseconds on the performance counter since an arbitrary origin.
double NowMs();

// Starts program (a full Windows path) with its folder as the current one.
BenchProcess StartProgram(const std::string& program);

// A visible, maximised top-level window of the process for which accept
// answers true, or 0. accept may be null.
typedef bool (*WindowTest)(HWND window);
HWND FindShownMainWindow(DWORD processId, WindowTest accept);

// Pelitravion's main window laid out: its tab control there, visible and
// with a size.
bool MainWindowLaidOut(HWND window);

// Waits, polling about every millisecond, for FindShownMainWindow; 0 when
// deadlineMs pass or the process ends first.
HWND WaitForShownMainWindow(const BenchProcess& process, WindowTest accept, DWORD deadlineMs);

// Posts WM_CLOSE and waits for the process to end; a process still there
// after deadlineMs is terminated and false returned.
bool CloseAndWait(BenchProcess& process, HWND mainWindow, DWORD deadlineMs);

double Median(std::vector<double> values);

// The tab control's item count, asked with a deadline; -1 without an answer.
LRESULT TabItemCount(HWND tabControl);

// Every tab's "X" button in the tab control, in window order.
std::vector<HWND> CloseButtonsOf(HWND tabControl);

// A press and release of the left button inside each button, posted.
void PressButtons(const std::vector<HWND>& buttons);
