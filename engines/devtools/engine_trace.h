// The engine's own lines in the browser's trace, on standard output: few,
// and only where the browser could not tell the user why nothing works.
#pragma once

#include <string>

namespace devtools {

// One trace line: text, CR LF, written as raw bytes at once. Lost when the
// process has no standard output.
void TraceEngineLine(const std::string& text);

// text in the system's code page, as the trace is written; a character it
// lacks becomes "?".
std::string TraceText(const std::wstring& text);

}  // namespace devtools
