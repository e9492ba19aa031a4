// The pipe's message splitter fed what Chromium might write, in pieces of
// any size: the messages must not depend on how the bytes were split, none
// may hold a NUL or be empty, no byte may be lost or made up, and messages
// sent again come back the same.
#include "engines/devtools/pipe_messages.h"
#include "fuzz/targets/fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t pieceSeed = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string stream = input.ConsumeRemainingBytesAsString();

    std::vector<std::string> whole;
    devtools::PipeMessageSplitter wholeSplitter;
    wholeSplitter.Feed(stream.data(), stream.size(), whole);

    std::vector<std::string> pieces;
    devtools::PipeMessageSplitter pieceSplitter;
    std::size_t at = 0;
    for (std::size_t step = 0; at < stream.size(); ++step) {
        const std::size_t piece = std::min(stream.size() - at, 1 + (pieceSeed * (step + 1)) % 29);
        pieceSplitter.Feed(stream.data() + at, piece, pieces);
        if ((pieceSeed + step) % 7 == 0)
            pieceSplitter.Feed(stream.data() + at, 0, pieces);   // a read that brought nothing
        at += piece;
    }
    FUZZ_CHECK(whole == pieces);
    FUZZ_CHECK(wholeSplitter.Pending() == pieceSplitter.Pending());

    std::size_t messageBytes = 0;
    for (const std::string& message : whole) {
        FUZZ_CHECK(!message.empty());
        FUZZ_CHECK(message.find('\0') == std::string::npos);
        messageBytes += message.size();
    }
    const std::size_t nuls = static_cast<std::size_t>(std::count(stream.begin(), stream.end(), '\0'));
    FUZZ_CHECK(messageBytes + nuls + wholeSplitter.Pending() == stream.size());

    std::string again;
    for (const std::string& message : whole)
        again += devtools::PipeMessage(message);
    std::vector<std::string> echoed;
    devtools::PipeMessageSplitter echoSplitter;
    echoSplitter.Feed(again.data(), again.size(), echoed);
    FUZZ_CHECK(echoed == whole);
    FUZZ_CHECK(echoSplitter.Pending() == 0);
    return 0;
}
