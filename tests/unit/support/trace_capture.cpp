/*
 * Gathers trace output in one string shared by the whole file: the constructor empties it and
 * installs its own sink, the destructor restores the earlier one, so two captures must not
 * overlap.
 */
#include "tests/unit/support/trace_capture.h"

#include "ui/support/trace.h"

namespace {

std::string captured;
TraceSink previousSink = nullptr;

void Capture(const std::string& line) { captured += line; }

}  // namespace

TraceCapture::TraceCapture()
{
    captured.clear();
    previousSink = SetTraceSink(Capture);
}

TraceCapture::~TraceCapture()
{
    SetTraceSink(previousSink);
}

const std::string& TraceCapture::bytes() const
{
    return captured;
}

std::vector<std::string> TraceCapture::lines() const
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < captured.size()) {
        std::size_t end = captured.find("\r\n", start);
        // Text after the last CR LF still counts as a line.
        if (end == std::string::npos) {
            result.push_back(captured.substr(start));
            break;
        }
        result.push_back(captured.substr(start, end - start));
        start = end + 2;
    }
    return result;
}
