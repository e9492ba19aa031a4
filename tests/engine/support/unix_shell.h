// Unix commands run from a test under Wine, to make an engine fail on
// purpose: stop, continue or kill a Chromium process by its id, read a link.
// Wine gives no handle to wait on for a Unix program, so each command's
// output and status come back through files in a folder of the test's,
// within a deadline.
#pragma once

#include <windows.h>

#include <string>

struct UnixResult {
    bool finished = false;   // false: no status within the deadline
    int status = -1;
    std::string output;      // standard output, trailing newline removed
};

class UnixShell {
public:
    // folder: a Windows path on drive Z: (the Unix root) for the commands' files.
    explicit UnixShell(const std::string& folder);

    // command, one line of /bin/sh.
    UnixResult Run(const std::string& command, DWORD deadlineMs = 10000);
    // Signal (a name: STOP, CONT, KILL, SEGV) sent to a process, or to a
    // process group given as a negative id.
    bool Signal(int pid, const char* signal);
    // An executable file written whole: a stand-in for Chromium.
    bool WriteProgram(const std::string& name, const std::string& script, std::string& unixPath);

private:
    std::string folder_;       // Windows path, ending in a backslash
    std::string unixFolder_;   // the same as a Unix path, ending in a slash
    int commands_ = 0;
};

// A Unix path for a Windows path on drive Z:, or "" for any other.
std::string UnixPathOf(const std::string& windowsPath);
