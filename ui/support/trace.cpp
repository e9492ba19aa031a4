#include "ui/support/trace.h"

#include <windows.h>

namespace {

TraceSink currentSink = WriteTraceToStandardOutput;

std::size_t NextColumnStop(std::size_t written)
{
    return (written / kTraceColumnStop + 1) * kTraceColumnStop;
}

}  // namespace

std::string TraceSigned(std::int32_t value)
{
    std::string digits = std::to_string(value);
    return value < 0 ? digits : " " + digits;
}

std::string TraceUnsigned(std::uint32_t value)
{
    return std::to_string(value);
}

std::string TraceHandle(HWND window)
{
    return TraceUnsigned(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
}

std::string FormatTraceLine(std::initializer_list<std::string> fields)
{
    std::string line;
    bool first = true;
    for (const std::string& field : fields) {
        if (!first)
            line.resize(NextColumnStop(line.size()), ' ');
        line += field;
        first = false;
    }
    line += "\r\n";
    return line;
}

void Trace(std::initializer_list<std::string> fields)
{
    currentSink(FormatTraceLine(fields));
}

TraceSink SetTraceSink(TraceSink sink)
{
    TraceSink previous = currentSink;
    currentSink = sink ? sink : WriteTraceToStandardOutput;
    return previous;
}

// WriteFile on the raw handle: no C runtime buffer that could be lost when
// the process ends inside a window procedure, and no text-mode translation
// of "\r\n". A process without standard output simply loses the line.
void WriteTraceToStandardOutput(const std::string& line)
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return;
    const char* bytes = line.data();
    DWORD remaining = static_cast<DWORD>(line.size());
    while (remaining > 0) {
        DWORD written = 0;
        if (!WriteFile(output, bytes, remaining, &written, nullptr) || written == 0)
            return;
        bytes += written;
        remaining -= written;
    }
}
