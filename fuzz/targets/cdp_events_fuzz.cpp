// DevTools messages: any JSON text Chromium might send is parsed the way
// the engine parses it and classified without throwing.
#include "engines/devtools/cdp_events.h"
#include "fuzz/targets/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded())
        return 0;
    const devtools::CdpEvent event = devtools::ClassifyMessage(message);
    if (event.kind == devtools::CdpEvent::kResponse)
        FUZZ_CHECK(message.contains("id") && message["id"].is_number_integer());
    if (event.kind != devtools::CdpEvent::kIgnored && event.kind != devtools::CdpEvent::kResponse)
        FUZZ_CHECK(message.contains("method"));
    if (message.is_object() && message.contains("params"))
        devtools::FrameAddress(message["params"]);
    devtools::FrameAddress(message);
    return 0;
}
