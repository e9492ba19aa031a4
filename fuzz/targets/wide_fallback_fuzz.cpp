// The fallback form of a UTF-16 text: ASCII kept, every other character,
// a surrogate pair counting as one, written as "?".
#include "engine/wke_binding.h"
#include "engine/wke_text.h"
#include "fuzz/targets/fuzz_check.h"

#include <cstddef>
#include <cstdint>

// wke_text.cpp's other functions reach the engine through these.
WkeEntryPoints WKEApi = {};
std::int32_t WKEReady = 0;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::wstring wide;
    for (std::size_t at = 0; at + 1 < size; at += 2)
        wide += static_cast<wchar_t>(data[at] | (data[at + 1] << 8));

    const std::string local = WideToAsciiFallback(wide);
    std::string expected;
    for (std::size_t at = 0; at < wide.size(); ++at) {
        const unsigned unit = static_cast<unsigned>(wide[at]);
        if (unit < 0x80) {
            expected += static_cast<char>(unit);
            continue;
        }
        expected += '?';
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && at + 1 < wide.size() && wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF)
            ++at;
    }
    FUZZ_CHECK(local == expected);
    for (unsigned char byte : local)
        FUZZ_CHECK(byte < 0x80);
    FUZZ_CHECK(local.size() <= wide.size());
    return 0;
}
