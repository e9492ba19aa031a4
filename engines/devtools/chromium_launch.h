// Starting and stopping the Chromium that renders our pages. It is a Unix
// program started through /bin/sh; Wine hands back no usable handle or id
// for it, so the shell script it runs reports its pid and the DevTools port
// through files in the run's own folder.
#pragma once

#include <string>

namespace devtools {

// The script that starts Chromium for a run whose folder is runFolder (a
// Unix path). It writes "pid" (Chromium's process group), Chromium finds
// its port and writes "DevToolsActivePort" in "profile/", and "failed" when
// Chromium cannot be started. A watchdog in the script ends Chromium once
// its DevTools connection has been gone for a few seconds, so even a
// browser that is killed outright leaves nothing behind.
std::string ChromiumLaunchScript(const std::string& runFolder, int width, int height);

// Ends the process group pid, then removes the run's folder.
std::string ChromiumStopCommand(int pid, const std::string& runFolder);

// DevToolsActivePort holds the port on its first line and the browser's
// WebSocket path on its second.
bool ReadDevToolsActivePort(const std::string& text, int& port, std::string& path);

}  // namespace devtools
