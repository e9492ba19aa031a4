// Runs the real Pelitravion.exe in a folder of its own, with a chosen
// engine library beside it, and collects what it leaves behind.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct RunningProgram {
    DWORD processId = 0;
    HANDLE process = nullptr;
    std::string folder;   // the program's own folder, where the probe writes its log

    // The probe's log as it is now.
    std::string EngineLog() const;
    // Waits until the process has ended; false at the deadline.
    bool WaitForExit(DWORD timeoutMs = 10000) const;

    // The main window once it is visible, or 0 when the deadline passes
    // or the process ends first.
    HWND WaitForMainWindow(DWORD timeoutMs = 15000) const;
};

struct ProgramRun {
    std::string engine;           // probe build beside the program: "probe", "probe_decorated", "" for none
    std::string plantedEngine;    // probe build put in the current folder only
    std::string pathEngine;       // probe build put in a folder first on the program's PATH
    std::string commandLineTail;  // text after the program's name
    bool withStandardOutput = true;  // false: no standard output, and no handle to the pipe either
    DWORD deadlineMs = 30000;
    // Acts on the running program, typically closes it. After a fatal
    // failure in it the program is given only a short while to end.
    std::function<void(RunningProgram&)> drive;
};

struct ProgramResult {
    bool ended = false;           // false: still running at the deadline and then killed
    DWORD exitCode = 0;
    std::string output;           // standard output, byte for byte
    std::string engineLog;        // the probe's log beside the program
    bool plantedEngineLoaded = false;
    bool pathEngineLoaded = false;
};

ProgramResult RunProgram(const ProgramRun& run);

// Ways to close the main window, each as a user would cause it.
void CloseByWindowMessage(RunningProgram& program);   // WM_CLOSE, as the close box sends it
void CloseBySystemCommand(RunningProgram& program);   // SC_CLOSE, as Alt+F4 and the system menu send it

// The probe's log lines without their CR LF.
std::vector<std::string> LogLines(const std::string& log);
// How many lines of the log are exactly line.
int CountLines(const std::string& log, const std::string& line);
// How many lines of the log start with prefix.
int CountLinesStartingWith(const std::string& log, const std::string& prefix);
