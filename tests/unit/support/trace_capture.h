// Captures the trace lines written while it lives, byte for byte.
#pragma once

#include <string>
#include <vector>

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    const std::string& bytes() const;
    // The lines without their CR LF.
    std::vector<std::string> lines() const;
};
