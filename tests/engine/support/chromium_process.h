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

struct UnixProcess {
    int pid = 0;
    std::string commandLine;   // arguments joined by spaces
};
// Every living process of the group.
std::vector<UnixProcess> ProcessesOfGroup(int group);
// The ids of the group's renderer processes.
std::vector<int> RendererPidsOfGroup(int group);
// The processor time a process has used, in clock ticks, or -1.
long long CpuTicksOf(int pid);
// The value of name in a process's environment, or "" when it has none.
std::string EnvironmentValueOf(int pid, const std::string& name);
