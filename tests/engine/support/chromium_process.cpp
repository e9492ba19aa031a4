#include "tests/engine/support/chromium_process.h"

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
