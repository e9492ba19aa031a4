// A screencast frame's message read with its picture set aside: whatever
// the text, it is declined and left as it was, or read as reading it whole
// reads it.
#include "engines/devtools/frame_message.h"
#include "fuzz/targets/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string text = input;
    nlohmann::json message;
    if (!devtools::ReadFrameMessage(text, message)) {
        FUZZ_CHECK(text == input);
        return 0;
    }
    FUZZ_CHECK(text.empty());
    const nlohmann::json whole = nlohmann::json::parse(input, nullptr, false);
    FUZZ_CHECK(!whole.is_discarded());
    FUZZ_CHECK(message == whole);
    return 0;
}
