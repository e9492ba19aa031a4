// Diagnostic trace lines on standard output.
//
// A line is a list of fields. Every field after the first starts at the
// next 14-column stop strictly beyond what the line already holds, so a
// field that ends exactly on a stop is followed by a full 14 spaces. Bytes
// are counted as written: a GBK character is two columns. Lines end in
// CR LF and are written as raw bytes, so nothing is translated on the way.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

constexpr std::size_t kTraceColumnStop = 14;

// A signed number field: a leading space when not negative, else "-".
std::string TraceSigned(std::int32_t value);

// An unsigned number field (window handles): plain decimal.
std::string TraceUnsigned(std::uint32_t value);
// A window handle's number as an unsigned field.
std::string TraceHandle(HWND window);

// The bytes of one line, CR LF included.
std::string FormatTraceLine(std::initializer_list<std::string> fields);

// Formats a line and hands it to the trace sink.
void Trace(std::initializer_list<std::string> fields);

// Where finished lines go. The default sink writes them to standard output
// at once, with nothing buffered, and drops them when there is none.
using TraceSink = void (*)(const std::string& line);
TraceSink SetTraceSink(TraceSink sink);   // returns the previous sink
void WriteTraceToStandardOutput(const std::string& line);
