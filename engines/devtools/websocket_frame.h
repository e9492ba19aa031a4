// WebSocket framing for the DevTools connection: the frames a client sends
// (always masked) and a decoder for what the server sends back, whole
// messages out of fragments, with control frames answered in between.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devtools {

enum class Opcode : std::uint8_t {
    kContinuation = 0x0,
    kText = 0x1,
    kBinary = 0x2,
    kClose = 0x8,
    kPing = 0x9,
    kPong = 0xA,
};

// One final frame carrying payload, masked with the four bytes of mask.
std::string EncodeClientFrame(Opcode opcode, const std::string& payload, const std::uint8_t mask[4]);

struct WebSocketEvent {
    enum Kind { kMessage, kPing, kClose, kProtocolError } kind;
    std::string payload;
};

class FrameDecoder {
public:
    // Takes bytes as they come off the socket, in pieces of any size, and
    // appends every event they complete to events.
    void Feed(const char* bytes, std::size_t count, std::vector<WebSocketEvent>& events);

private:
    // Decodes one frame from the front of buffer_; false when it is not
    // all there yet.
    bool TakeFrame(std::vector<WebSocketEvent>& events);

    std::string buffer_;
    std::string message_;       // fragments of the data message being gathered
    bool inMessage_ = false;
    bool failed_ = false;
};

}  // namespace devtools
