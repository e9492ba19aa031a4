#include "tests/engine/support/chromium_process.h"

#include <cstdio>
#include <cstdlib>

std::string RunFolderOf(DWORD processId)
{
    std::string pattern = "Z:\\tmp\\pelitravion-devtools-w" + std::to_string(processId) + "-*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::string();
    std::string folder;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folder = std::string("Z:\\tmp\\") + found.cFileName;
    } while (folder.empty() && FindNextFileA(search, &found));
    FindClose(search);
    return folder;
}

int ChromiumPidIn(const std::string& runFolder)
{
    HANDLE file = CreateFileA((runFolder + "\\pid").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    char text[32] = {};
    DWORD count = 0;
    ReadFile(file, text, sizeof text - 1, &count, nullptr);
    CloseHandle(file);
    return std::atoi(text);
}

// A zombie counts as gone: it has ended and only waits to be reaped.
bool UnixProcessExists(int pid)
{
    if (pid <= 0)
        return false;
    std::string path = "Z:\\proc\\" + std::to_string(pid) + "\\stat";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char text[256] = {};
    DWORD count = 0;
    ReadFile(file, text, sizeof text - 1, &count, nullptr);
    CloseHandle(file);
    std::string stat(text, count);
    std::size_t name = stat.rfind(") ");
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z' && stat[name + 2] != 'X';
}

std::string ReadWholeFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char chunk[4096];
    DWORD count = 0;
    while (ReadFile(file, chunk, sizeof chunk, &count, nullptr) && count > 0)
        text.append(chunk, count);
    CloseHandle(file);
    return text;
}

std::vector<std::string> CommandLinesOfGroup(int group)
{
    std::vector<std::string> lines;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE || group <= 0)
        return lines;
    do {
        const std::string name = found.cFileName;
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
        for (char& c : line) {
            if (c == '\0')
                c = ' ';
        }
        lines.push_back(line);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return lines;
}
