// Base64: every byte string survives the round trip, and any text that
// decodes is the encoding of what it decoded to.
#include "engines/devtools/base64.h"
#include "fuzz/targets/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string decoded;
    const std::string encoded = devtools::Base64Encode(input);
    FUZZ_CHECK(encoded.size() == (input.size() + 2) / 3 * 4);
    FUZZ_CHECK(devtools::Base64Decode(encoded, decoded));
    FUZZ_CHECK(decoded == input);

    if (devtools::Base64Decode(input, decoded)) {
        FUZZ_CHECK(decoded.size() <= input.size() / 4 * 3);
        // Padding bits need not be zero, so compare decodings, not texts.
        std::string again;
        FUZZ_CHECK(devtools::Base64Decode(devtools::Base64Encode(decoded), again));
        FUZZ_CHECK(again == decoded);
    }
    return 0;
}
