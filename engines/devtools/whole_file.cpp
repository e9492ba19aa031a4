/*
 * Reads and writes whole files with the Win32 file calls.
 */
#include "engines/devtools/whole_file.h"

#include <windows.h>

namespace devtools {

std::string ReadWholeFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char chunk[4096];
    DWORD count = 0;
    // Reads until nothing more comes, without asking for the size first. A read error also ends
    // the loop, and the text read so far is returned.
    while (ReadFile(file, chunk, sizeof chunk, &count, nullptr) && count > 0)
        text.append(chunk, count);
    CloseHandle(file);
    return text;
}

bool WriteWholeFile(const std::string& path, const std::string& text)
{
    // The old content is gone once this succeeds, so a failed write does not bring it back. Nobody
    // else can open the file meanwhile.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

}  // namespace devtools
