// Finding the Chromium that an engine in a given Windows process started,
// through the run folder it keeps under /tmp.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The run folder (as seen from Wine) of the engine in process processId, or "".
std::string RunFolderOf(DWORD processId);
// Chromium's process id from the run folder, or 0.
int ChromiumPidIn(const std::string& runFolder);
bool UnixProcessExists(int pid);
// The command lines of every process in the process group, arguments
// joined by spaces; zombies count as gone.
std::vector<std::string> CommandLinesOfGroup(int group);
