// The Chromium that draws our pages, as the engine sees it: started once,
// driven through our ends of two pipes, stopped with the library. How it is
// started depends on the system the engine runs on; each way is a class of
// its own behind this one.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace devtools {

// Chromium is given this long to start, and as long again to answer its
// first command.
constexpr DWORD kStartDeadlineMs = 20000;

// Headless Chromium's own window; each page is laid out at its view's size.
constexpr int kChromiumWindowWidth = 1200;
constexpr int kChromiumWindowHeight = 700;

// Our ends of Chromium's DevTools connection, opened for overlapped I/O:
// commands go to Chromium through the first, its answers and events come
// back through the second.
struct PipeEnds {
    HANDLE commands = INVALID_HANDLE_VALUE;
    HANDLE answers = INVALID_HANDLE_VALUE;
};

// A folder of the run's own, as Chromium names it and as we do.
struct RunFolder {
    std::string forChromium;
    std::string forUs;
};

class ChromiumProcess {
public:
    virtual ~ChromiumProcess() = default;

    // Starts Chromium's program, without waiting for it: quick enough for
    // the browser's thread. False when it cannot be started at all (a
    // trace line may say why); what it left behind goes with Stop.
    virtual bool Launch() = 0;
    // Then waits, within kStartDeadlineMs, until Chromium holds its ends of
    // the pipes, or until the event abandon (if not null) is set; false
    // when it does not, or was abandoned. Off the browser's thread.
    virtual bool WaitUntilConnected(HANDLE abandon) = 0;
    bool Start(HANDLE abandon) { return Launch() && WaitUntilConnected(abandon); }
    // Our ends after a start that succeeded, handed over once: closing them
    // ends Chromium, however the browser ends.
    virtual PipeEnds TakePipeEnds() = 0;
    // A folder only this user can open, inside the run's own, that goes
    // with it; empty names when there is none.
    virtual RunFolder PrivateFolder(const char* name) const = 0;
    // Whether Chromium, or its start, is still running.
    virtual bool IsAlive() const = 0;
    // Ends Chromium and removes whatever its start made; does nothing the
    // second time. Safe at process exit, when no other thread is left.
    virtual void Stop() = 0;
};

// The Chromium this process is to use, chosen once the engine starts (see
// browser_search.h): the browser program PELITRAVION_BROWSER names, else
// under Wine the Unix Chromium when it is there, else the Edge, Chrome or
// Chromium installed on Windows. Null, after one trace line naming what
// was looked for, when there is none.
std::unique_ptr<ChromiumProcess> MakeChromium();

// Chromium as a Unix program, started through /bin/sh from inside Wine,
// its pipes two FIFOs in a folder of the run's own. The program is
// /usr/bin/chromium, or the one PELITRAVION_CHROMIUM names (a Unix path):
// tests start stand-ins that fail in ways of their choosing.
std::unique_ptr<ChromiumProcess> MakeShellChromium();

// A Chromium-family browser as a Windows program (program: its full path),
// its pipes two handles it inherits alone, in a job that ends it and all
// its helpers with us, with a profile folder of its own only this user
// can open.
std::unique_ptr<ChromiumProcess> MakeWindowsChromium(const std::wstring& program);

}  // namespace devtools
