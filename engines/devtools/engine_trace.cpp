/*
 * Writes lines to standard output and converts wide text to the ANSI code page; the writer passes
 * its bytes on unconverted.
 */
#include "engines/devtools/engine_trace.h"

#include <windows.h>

namespace devtools {

void TraceEngineLine(const std::string& text)
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return;
    const std::string line = text + "\r\n";
    const char* bytes = line.data();
    DWORD remaining = static_cast<DWORD>(line.size());
    while (remaining > 0) {
        DWORD written = 0;
        // One call may take only part of the line; a success that wrote nothing must also end the
        // loop, or it would spin forever.
        if (!WriteFile(output, bytes, remaining, &written, nullptr) || written == 0)
            return;
        bytes += written;
        remaining -= written;
    }
}

std::string TraceText(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    // Only measures; given an explicit length, it counts no terminator, so the string is sized
    // exactly.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string converted(bytes, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, &converted[0], bytes, nullptr, nullptr);
    return converted;
}

}  // namespace devtools
