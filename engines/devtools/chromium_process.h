// The Chromium that draws our pages, as the engine sees it: started once,
// driven through our ends of two pipes, stopped with the library. How it is
// started depends on the system the engine runs on; each way is a class of
// its own behind this one.
#pragma once

#include <windows.h>

#include <memory>

namespace devtools {

// Chromium is given this long to start, and as long again to answer its
// first command.
constexpr DWORD kStartDeadlineMs = 20000;

// Our ends of Chromium's DevTools connection, opened for overlapped I/O:
// commands go to Chromium through the first, its answers and events come
// back through the second.
struct PipeEnds {
    HANDLE commands = INVALID_HANDLE_VALUE;
    HANDLE answers = INVALID_HANDLE_VALUE;
};

class ChromiumProcess {
public:
    virtual ~ChromiumProcess() = default;

    // Starts Chromium and waits, within kStartDeadlineMs, until it holds its
    // ends of the pipes, or until the event abandon is set. A start that
    // fails, or is abandoned, says so; what it left behind goes with Stop.
    // Called off the browser's thread: the browser's window does not wait.
    virtual bool Start(HANDLE abandon) = 0;
    // Our ends after a start that succeeded, handed over once: closing them
    // ends Chromium, however the browser ends.
    virtual PipeEnds TakePipeEnds() = 0;
    // Whether Chromium, or its start, is still running.
    virtual bool IsAlive() const = 0;
    // Ends Chromium and removes whatever its start made; does nothing the
    // second time. Safe at process exit, when no other thread is left.
    virtual void Stop() = 0;
};

// Chromium as a Unix program, started through /bin/sh from inside Wine,
// its pipes two FIFOs in a folder of the run's own. The program is
// /usr/bin/chromium, or the one PELITRAVION_CHROMIUM names (a Unix path):
// tests start stand-ins that fail in ways of their choosing.
std::unique_ptr<ChromiumProcess> MakeShellChromium();

}  // namespace devtools
