// A page's text as Chromium's messages carry it: whatever the bytes, the
// mended message is read whenever the original was, keeps its length or
// grows, and holds no ill-formed string; a title is cut to the limit and
// never in the middle of a character.
#include "engines/devtools/json_repair.h"
#include "engines/devtools/title_limit.h"
#include "fuzz/targets/fuzz_check.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace {

std::size_t Utf16Units(const std::string& utf8)
{
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string mended = devtools::WellFormedJson(text);
    FUZZ_CHECK(mended.size() >= text.size());
    FUZZ_CHECK(devtools::WellFormedJson(mended) == mended);
    const nlohmann::json original = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json read = nlohmann::json::parse(mended, nullptr, false);
    if (!original.is_discarded())
        FUZZ_CHECK(read == original);

    // Treated as a title of well-formed UTF-8, as the reader hands them out.
    nlohmann::json title = nlohmann::json::parse("\"" + mended + "\"", nullptr, false);
    if (title.is_string()) {
        const std::string whole = title.get<std::string>();
        const std::string kept = devtools::TitleWithinLimit(whole);
        FUZZ_CHECK(whole.compare(0, kept.size(), kept) == 0);
        FUZZ_CHECK(Utf16Units(kept) <= devtools::kTitleLimit);
        FUZZ_CHECK(kept.size() == whole.size() || (static_cast<unsigned char>(whole[kept.size()]) & 0xC0) != 0x80);
        if (Utf16Units(whole) <= devtools::kTitleLimit)
            FUZZ_CHECK(kept == whole);
    }
    return 0;
}
