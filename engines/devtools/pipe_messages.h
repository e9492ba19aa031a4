// The messages of Chromium's DevTools pipe: each one a JSON text ended by a
// NUL byte, in both directions. The reader takes them out of whatever
// pieces the pipe hands over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace devtools {

// A message as it goes down the pipe. JSON text holds no NUL of its own.
std::string PipeMessage(const std::string& json);

class PipeMessageSplitter {
public:
    // Takes bytes as they come off the pipe, in pieces of any size, and
    // appends every message they complete to messages. Empty messages (a
    // NUL right after another) carry nothing and are dropped.
    void Feed(const char* bytes, std::size_t count, std::vector<std::string>& messages);

    // Bytes of a message not ended yet; what is left at the end of the pipe
    // is a cut-off message and is never handed out.
    std::size_t Pending() const { return pending_.size(); }

private:
    std::string pending_;
};

}  // namespace devtools
