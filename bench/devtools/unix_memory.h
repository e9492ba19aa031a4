// Memory and process groups of Unix processes, read from /proc through
// Wine's Z: drive by the benchmark programs.
#pragma once

#include <string>
#include <vector>

// Memory of one Unix process in KiB: Pss where smaps_rollup can be read,
// RSS otherwise.
struct ProcessMemory {
    long kib = 0;
    bool proportional = false;
};

std::string ReadProcFile(int pid, const char* name);
ProcessMemory MemoryOf(int pid);
// The process group of pid, or 0 for a process gone or ended.
int ProcessGroupOf(int pid);
std::vector<int> AllProcessIds();
// The Unix process of a Windows program of ours: the one whose command
// line names program (a Windows path); 0 when there is none.
int UnixPidOfProgram(const std::string& program);
