// Engine text into a byte code page a character at a time, and the code
// page of a locale name. The input's first byte picks what the fake code
// page holds; the rest are UTF-16 units, two bytes each.
#include "engine/local_text.h"
#include "fuzz/targets/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool IsHigh(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Holds ASCII, and a unit whose value modulo the seed is 0 as two bytes;
// pairs it holds when the seed is odd. A lacked character may leave bytes
// behind, which the rule must drop.
bool EncodeBySeed(const wchar_t* units, int count, std::string& local, void* context)
{
    const unsigned seed = *static_cast<const unsigned*>(context);
    const unsigned unit = static_cast<unsigned>(units[0]);
    FUZZ_CHECK(count == 1 || count == 2);
    if (count == 2) {
        FUZZ_CHECK(IsHigh(unit) && IsLow(static_cast<unsigned>(units[1])));
        if (seed % 2 == 0)
            return false;
        local += "\xF0\xF1";
        return true;
    }
    FUZZ_CHECK(!IsHigh(unit) && !IsLow(unit));
    if (unit < 0x80) {
        local += static_cast<char>(unit);
        return true;
    }
    if (unit % seed == 0) {
        local += static_cast<char>(0x80 | (unit >> 8));
        local += static_cast<char>(unit & 0xFF);
        return true;
    }
    local += "??junk";
    return false;
}

// The same rule written out the long way.
std::string Expected(const std::wstring& wide, unsigned seed)
{
    std::string expected;
    for (std::size_t at = 0; at < wide.size(); ++at) {
        const unsigned unit = static_cast<unsigned>(wide[at]);
        if (unit == 0xA0) {
            expected += ' ';
        } else if (IsHigh(unit) && at + 1 < wide.size() && IsLow(static_cast<unsigned>(wide[at + 1]))) {
            expected += seed % 2 ? "\xF0\xF1" : "?";
            ++at;
        } else if (IsHigh(unit) || IsLow(unit)) {
            expected += '?';
        } else if (unit < 0x80) {
            expected += static_cast<char>(unit);
        } else if (unit % seed == 0) {
            expected += static_cast<char>(0x80 | (unit >> 8));
            expected += static_cast<char>(unit & 0xFF);
        } else {
            expected += '?';
        }
    }
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    unsigned seed = 1u + data[0] % 7u;
    std::wstring wide;
    for (std::size_t at = 1; at + 1 < size; at += 2)
        wide += static_cast<wchar_t>(data[at] | (data[at + 1] << 8));

    const std::string local = WideToLocalByCharacter(wide, EncodeBySeed, &seed);
    FUZZ_CHECK(local == Expected(wide, seed));
    FUZZ_CHECK(local.size() <= 2 * wide.size());

    const std::string name(reinterpret_cast<const char*>(data), size);
    const unsigned codePage = CodePageOfLocaleName(name.c_str());
    FUZZ_CHECK(codePage <= 0xFFFF);
    if (codePage != 0 && codePage != kUtf8CodePage)
        FUZZ_CHECK(name.find('.') != std::string::npos);
    return 0;
}
