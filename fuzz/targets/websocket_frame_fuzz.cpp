// The WebSocket decoder fed what a server might send, in pieces of any
// size: the events must not depend on how the bytes were split, and a
// client frame must decode to what was encoded.
#include "engines/devtools/websocket_frame.h"
#include "fuzz/targets/fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

bool SameEvents(const std::vector<devtools::WebSocketEvent>& one, const std::vector<devtools::WebSocketEvent>& other)
{
    if (one.size() != other.size())
        return false;
    for (std::size_t index = 0; index < one.size(); ++index) {
        if (one[index].kind != other[index].kind || one[index].payload != other[index].payload)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t pieceSeed = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    std::uint8_t mask[4];
    for (std::uint8_t& byte : mask)
        byte = input.ConsumeIntegral<std::uint8_t>();
    const std::string stream = input.ConsumeRemainingBytesAsString();

    std::vector<devtools::WebSocketEvent> whole;
    devtools::FrameDecoder wholeDecoder;
    wholeDecoder.Feed(stream.data(), stream.size(), whole);

    std::vector<devtools::WebSocketEvent> pieces;
    devtools::FrameDecoder pieceDecoder;
    std::size_t at = 0;
    for (std::size_t step = 0; at < stream.size(); ++step) {
        const std::size_t piece = std::min(stream.size() - at, 1 + (pieceSeed * (step + 1)) % 29);
        pieceDecoder.Feed(stream.data() + at, piece, pieces);
        at += piece;
    }
    FUZZ_CHECK(SameEvents(whole, pieces));

    std::size_t payloadBytes = 0;
    for (std::size_t index = 0; index < whole.size(); ++index) {
        payloadBytes += whole[index].payload.size();
        // Nothing comes after a protocol error.
        if (whole[index].kind == devtools::WebSocketEvent::kProtocolError)
            FUZZ_CHECK(index + 1 == whole.size());
    }
    FUZZ_CHECK(payloadBytes <= stream.size());

    // A masked text frame of the same bytes decodes to them, as one message.
    const std::string frame = devtools::EncodeClientFrame(devtools::Opcode::kText, stream, mask);
    std::vector<devtools::WebSocketEvent> echoed;
    devtools::FrameDecoder echoDecoder;
    echoDecoder.Feed(frame.data(), frame.size(), echoed);
    FUZZ_CHECK(echoed.size() == 1);
    FUZZ_CHECK(echoed[0].kind == devtools::WebSocketEvent::kMessage);
    FUZZ_CHECK(echoed[0].payload == stream);
    return 0;
}
