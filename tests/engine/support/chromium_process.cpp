/*
 * Watches Unix processes from a Windows program under Wine by reading files of /tmp and /proc
 * through drive Z:. A test goes from a Windows process id to the engine's run folder, from there
 * to Chromium's pid, and can then ask about a pid or a process group. Nothing is kept between
 * calls, so an answer is a snapshot.
 */
#include "tests/engine/support/chromium_process.h"

#include "engines/devtools/whole_file.h"

#include <cstdio>
#include <cstdlib>

using devtools::ReadWholeFile;

std::string RunFolderOf(DWORD processId)
{
    // The dash after the id keeps process 5 from matching the folder of process 52.
    std::string pattern = "Z:\\tmp\\pelitravion-devtools-w" + std::to_string(processId) + "-*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::string();
    std::string folder;
    // Plain files that match are passed over; the first directory ends the search.
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folder = std::string("Z:\\tmp\\") + found.cFileName;
    } while (folder.empty() && FindNextFileA(search, &found));
    FindClose(search);
    return folder;
}

int ChromiumPidIn(const std::string& runFolder)
{
    // atoi gives 0 for text that does not begin with a number, and UnixProcessExists takes 0 as no
    // process.
    return std::atoi(ReadWholeFile(runFolder + "\\pid").c_str());
}

// A zombie counts as gone: it has ended and only waits to be reaped.
bool UnixProcessExists(int pid)
{
    if (pid <= 0)
        return false;
    const std::string stat = ReadWholeFile("Z:\\proc\\" + std::to_string(pid) + "\\stat");
    // The name itself may contain ") ", so the last one is looked for: in "7 (a) b) S 1 7" the
    // state is S.
    std::size_t name = stat.rfind(") ");
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z' && stat[name + 2] != 'X';
}

std::vector<UnixProcess> ProcessesOfGroup(int group)
{
    std::vector<UnixProcess> processes;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE || group <= 0)
        return processes;
    do {
        const std::string name = found.cFileName;
        // Only names made wholly of digits are processes; /proc also holds entries such as
        // "meminfo".
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // stat: pid (name) state ppid pgrp ...; the name may hold spaces.
        const std::string stat = ReadWholeFile("Z:\\proc\\" + name + "\\stat");
        std::size_t after = stat.rfind(") ");
        if (after == std::string::npos)
            continue;
        int parent = 0, processGroup = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + after + 2, "%c %d %d", &state, &parent, &processGroup) != 3 ||
            processGroup != group || state == 'Z' || state == 'X')
            continue;
        std::string line = ReadWholeFile("Z:\\proc\\" + name + "\\cmdline");
        // The kernel ends each argument with a null, so "--a" and "--b" become "--a --b " with a
        // space at the end.
        for (char& c : line) {
            if (c == '\0')
                c = ' ';
        }
        processes.push_back({std::atoi(name.c_str()), line});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return processes;
}

std::vector<std::string> CommandLinesOfGroup(int group)
{
    std::vector<std::string> lines;
    for (const UnixProcess& process : ProcessesOfGroup(group))
        lines.push_back(process.commandLine);
    return lines;
}

std::vector<int> RendererPidsOfGroup(int group)
{
    std::vector<int> pids;
    for (const UnixProcess& process : ProcessesOfGroup(group)) {
        if (process.commandLine.find("--type=renderer") != std::string::npos)
            pids.push_back(process.pid);
    }
    return pids;
}

long long CpuTicksOf(int pid)
{
    const std::string stat = ReadWholeFile("Z:\\proc\\" + std::to_string(pid) + "\\stat");
    std::size_t after = stat.rfind(") ");
    if (after == std::string::npos)
        return -1;
    // After the name: state ppid pgrp session tty tpgid flags minflt cminflt
    // majflt cmajflt utime stime.
    unsigned long long user = 0, system = 0;
    // Starred fields are read but neither stored nor counted, so success is 2, not 13.
    if (std::sscanf(stat.c_str() + after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                    &system) != 2)
        return -1;
    return static_cast<long long>(user + system);
}

std::string EnvironmentValueOf(int pid, const std::string& name)
{
    const std::string environment = ReadWholeFile("Z:\\proc\\" + std::to_string(pid) + "\\environ");
    const std::string wanted = name + "=";
    std::size_t at = 0;
    while (at < environment.size()) {
        std::size_t end = environment.find('\0', at);
        if (end == std::string::npos)
            end = environment.size();
        // Comparing from the entry's start and with the "=" keeps PATH from matching "PATHEXT=" or
        // "MYPATH=".
        if (environment.compare(at, wanted.size(), wanted) == 0)
            return environment.substr(at + wanted.size(), end - at - wanted.size());
        at = end + 1;
    }
    return std::string();
}
