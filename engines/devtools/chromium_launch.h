// What Chromium is started with, however it is started, and the shell text
// that starts and stops it as a Unix program (run by chromium_shell.cpp).
// Wine hands back no usable handle or id for a Unix program, so the script
// reports through files in the run's own folder.
#pragma once

#include <string>
#include <vector>

namespace devtools {

// The switches of every start of Chromium: headless, driven through its
// pipe, laid out at width x height, and quiet (no first-run pages, no
// updates, no sync, no background traffic of its own). Each a single word
// that needs no quoting in any shell or command line. The profile folder,
// the pipes' handles, the system's own switches and the first page are
// each start's own.
std::vector<std::string> ChromiumSwitches(int width, int height);

// The script that starts Chromium, the Unix program chromium, for a run
// whose folder is runFolder (a Unix path). Everything Chromium writes stays
// in that folder: its profile, its home, temporary and configuration
// folders (crash reports and its singleton folder among them), and goes
// with it. Chromium's DevTools connection is the two pipes "in" and
// "out" of the folder, made by the script, which writes "pipes" once they
// are there for the browser to open (commands into "in", answers out of
// "out"), "connected" once Chromium holds the other ends, "pid" (Chromium's
// process group), and "failed" when Chromium cannot be started. Chromium
// ends by itself when the browser's ends close, so even a browser that is
// killed outright leaves nothing behind; the script removes the folder then.
std::string ChromiumLaunchScript(const std::string& runFolder, const std::string& chromium, int width, int height);

// Ends the process group pid, if there is one (pid > 0), then removes the
// run's folder. One shell command line, with no double quote in it, to be
// run as it is: "sh -c" takes it inside double quotes.
std::string ChromiumStopCommand(int pid, const std::string& runFolder);

// text as one word of a shell command: in single quotes, each single quote
// in it closed, escaped and reopened.
std::string ShellQuoted(const std::string& text);

// Starts a Unix program under Wine (commandLine names it by its path on
// drive Z:) without waiting for it; false when it could not be started.
// Wine fills the process information of such a start with whatever its own
// stack held, often a handle this process still uses: none of it is closed.
bool StartUnixProgram(std::string commandLine);

}  // namespace devtools
