// Finding the Chromium that an engine in a given Windows process started,
// through the run folder it keeps under /tmp.
#pragma once

#include <windows.h>

#include <string>

// The run folder (as seen from Wine) of the engine in process processId, or "".
std::string RunFolderOf(DWORD processId);
// Chromium's process id from the run folder, or 0.
int ChromiumPidIn(const std::string& runFolder);
bool UnixProcessExists(int pid);
