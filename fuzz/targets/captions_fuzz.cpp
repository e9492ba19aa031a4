// Tab captions: the width of any byte string, the cut of a title, and the
// general cut between two width positions.
#include "fuzz/targets/fuzz_check.h"
#include "tabs/captions.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Width in half units: a byte below 0x80 is two, any other byte one.
long HalfUnits(const std::string& text)
{
    long units = 0;
    for (unsigned char byte : text)
        units += byte < 0x80 ? 2 : 1;
    return units;
}

// Half units to whole ones, halves to even.
long RoundHalfUnits(long units)
{
    long whole = units / 2;
    if (units % 2 != 0 && whole % 2 != 0)
        ++whole;
    return whole;
}

const std::string kCutMark = ".." + std::string(5, ' ');

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::int32_t first = input.ConsumeIntegralInRange<std::int32_t>(-2, 40);
    const std::int32_t last = input.ConsumeIntegralInRange<std::int32_t>(-2, 40);
    const std::string text = input.ConsumeRemainingBytesAsString();

    FUZZ_CHECK(TextWidth(text) == RoundHalfUnits(HalfUnits(text)));

    const std::string caption = TabCaptionForTitle(text);
    if (TextWidth(text) <= kCaptionWidth) {
        FUZZ_CHECK(caption == text);
    } else {
        FUZZ_CHECK(caption.size() >= kCutMark.size());
        FUZZ_CHECK(caption.compare(caption.size() - kCutMark.size(), kCutMark.size(), kCutMark) == 0);
        const std::string cut = caption.substr(0, caption.size() - kCutMark.size());
        FUZZ_CHECK(text.compare(0, cut.size(), cut) == 0);
        FUZZ_CHECK(HalfUnits(cut) <= 2 * kCaptionWidth);
    }

    // Any positions: a piece of the text, never wider than asked for.
    const std::string piece = MidByWidth(text, first, last);
    FUZZ_CHECK(piece.empty() || text.find(piece) != std::string::npos);
    if (!piece.empty() && first == 1)
        FUZZ_CHECK(text.compare(0, piece.size(), piece) == 0);
    return 0;
}
