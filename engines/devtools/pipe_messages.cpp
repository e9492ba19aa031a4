/*
 * Frames outgoing JSON with a closing NUL and cuts incoming bytes back into messages, keeping the
 * unfinished tail in pending_ from one Feed call to the next, so a splitter must get its pipe's
 * pieces in order.
 */
#include "engines/devtools/pipe_messages.h"

#include <cstring>

namespace devtools {

std::string PipeMessage(const std::string& json)
{
    std::string message;
    message.reserve(json.size() + 1);
    message = json;
    message.push_back('\0');
    return message;
}

void PipeMessageSplitter::Feed(const char* bytes, std::size_t count, std::vector<std::string>& messages)
{
    const char* end = bytes + count;
    while (bytes < end) {
        const void* found = std::memchr(bytes, '\0', static_cast<std::size_t>(end - bytes));
        if (found == nullptr) {
            // Only the new bytes are ever searched, so a message of many
            // pieces costs its length once.
            pending_.append(bytes, end);
            return;
        }
        const char* nul = static_cast<const char*>(found);
        if (pending_.empty()) {
            if (nul != bytes)
                messages.emplace_back(bytes, nul);
        } else {
            pending_.append(bytes, nul);
            messages.push_back(std::move(pending_));
            // A moved-from string holds an unspecified value, so it is emptied before the next
            // message collects in it.
            pending_.clear();
        }
        bytes = nul + 1;
    }
}

}  // namespace devtools
