/*
 * Reads Linux process figures from a Windows program through drive Z:, where /proc shows up as a
 * folder. Ids come from its numeric entries, and each id leads to the text files that give memory,
 * group or command line. Nothing is kept between calls, so a process may end after it was listed;
 * text without the expected fields then counts as 0.
 */
#include "bench/devtools/unix_memory.h"

#include "engines/devtools/whole_file.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The number after "field:" on its line of a /proc file, in kB; -1 when absent.
long FieldKiB(const std::string& text, const char* field)
{
    // The newline ties the match to a line's start, so "Pss:" is not found inside "SwapPss:"; a
    // field on the very first line needs the separate compare.
    std::size_t at = text.find(std::string("\n") + field);
    if (at == std::string::npos && text.compare(0, std::strlen(field), field) == 0)
        at = 0;
    else if (at != std::string::npos)
        ++at;
    else
        return -1;
    return std::strtol(text.c_str() + at + std::strlen(field), nullptr, 10);
}

std::string Normalised(std::string path)
{
    for (char& c : path)
        c = static_cast<char>(c == '/' ? '\\' : std::tolower(static_cast<unsigned char>(c)));
    return path;
}

}  // namespace

std::string ReadProcFile(int pid, const char* name)
{
    return devtools::ReadWholeFile("Z:\\proc\\" + std::to_string(pid) + "\\" + name);
}

ProcessMemory MemoryOf(int pid)
{
    ProcessMemory memory;
    long pss = FieldKiB(ReadProcFile(pid, "smaps_rollup"), "Pss:");
    if (pss >= 0) {
        memory.kib = pss;
        memory.proportional = true;
        return memory;
    }
    // A process without this field, such as a kernel thread, gives -1, which becomes 0 so that
    // sums stay right.
    long rss = FieldKiB(ReadProcFile(pid, "status"), "VmRSS:");
    memory.kib = rss > 0 ? rss : 0;
    return memory;
}

int ProcessGroupOf(int pid)
{
    std::string stat = ReadProcFile(pid, "stat");
    // The name in parentheses may itself hold spaces or parentheses, so the last ") " ends it: "42
    // (a) b) S 1 40" gives group 40. Zombie and dead processes count as group 0.
    std::size_t name = stat.rfind(") ");
    if (name == std::string::npos || name + 2 >= stat.size() || stat[name + 2] == 'Z' || stat[name + 2] == 'X')
        return 0;
    int parent = 0, group = 0;
    char stateLetter = 0;
    if (std::sscanf(stat.c_str() + name + 2, "%c %d %d", &stateLetter, &parent, &group) != 3)
        return 0;
    return group;
}

std::vector<int> AllProcessIds()
{
    std::vector<int> pids;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return pids;
    do {
        char* end = nullptr;
        long pid = std::strtol(found.cFileName, &end, 10);
        if (pid > 0 && end != nullptr && *end == '\0')
            pids.push_back(static_cast<int>(pid));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return pids;
}

int UnixPidOfProgram(const std::string& program)
{
    std::string wanted = Normalised(program);
    std::size_t drive = wanted.find(':');
    if (drive != std::string::npos)
        wanted = wanted.substr(drive + 1);
    for (int pid : AllProcessIds()) {
        std::string line = ReadProcFile(pid, "cmdline");
        // Arguments are separated by NUL, so this is the program alone; comparing its end with the
        // drive-less path ignores any drive before it.
        std::string first = Normalised(line.substr(0, line.find('\0')));
        if (first.size() >= wanted.size() && first.compare(first.size() - wanted.size(), wanted.size(), wanted) == 0)
            return pid;
    }
    return 0;
}
