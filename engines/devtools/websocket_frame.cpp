/*
 * Packs a payload into one masked frame, and turns the server's byte stream back into events. Feed
 * adds bytes to buffer_, and TakeFrame cuts frames off its front until one is incomplete or breaks
 * the protocol. Fragments gather in message_ while inMessage_ is set, and control frames between
 * them leave both alone. After a protocol error the decoder ignores all further bytes.
 */
#include "engines/devtools/websocket_frame.h"

namespace devtools {

namespace {

constexpr std::uint8_t kFinalBit = 0x80;
constexpr std::uint8_t kMaskBit = 0x80;
constexpr std::uint8_t kOpcodeBits = 0x0F;
constexpr std::uint8_t kReservedBits = 0x70;
// In the 7-bit length field, 126 says that a 2-byte length follows and 127 an 8-byte one, both
// with the high byte first.
constexpr std::uint8_t kLength16 = 126;
constexpr std::uint8_t kLength64 = 127;
// A DevTools message larger than this is a broken stream, not a page.
constexpr std::uint64_t kLargestMessage = 256u * 1024u * 1024u;

bool IsControl(std::uint8_t opcode) { return (opcode & 0x8) != 0; }

}  // namespace

std::string EncodeClientFrame(Opcode opcode, const std::string& payload, const std::uint8_t mask[4])
{
    std::string frame;
    // The longest header is 14 bytes: 2 fixed, 8 of length and 4 of mask.
    frame.reserve(payload.size() + 14);
    frame.push_back(static_cast<char>(kFinalBit | static_cast<std::uint8_t>(opcode)));
    const std::uint64_t length = payload.size();
    if (length < kLength16) {
        frame.push_back(static_cast<char>(kMaskBit | length));
    } else if (length <= 0xFFFF) {
        // A text payload of 300 bytes starts 0x81 0xFE 0x01 0x2C, and the mask comes next.
        frame.push_back(static_cast<char>(kMaskBit | kLength16));
        frame.push_back(static_cast<char>(length >> 8));
        frame.push_back(static_cast<char>(length));
    } else {
        frame.push_back(static_cast<char>(kMaskBit | kLength64));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>(length >> shift));
    }
    frame.append(reinterpret_cast<const char*>(mask), 4);
    for (std::size_t index = 0; index < payload.size(); ++index)
        frame.push_back(static_cast<char>(payload[index] ^ mask[index % 4]));
    return frame;
}

void FrameDecoder::Feed(const char* bytes, std::size_t count, std::vector<WebSocketEvent>& events)
{
    if (failed_)
        return;
    buffer_.append(bytes, count);
    while (!failed_ && TakeFrame(events)) {
    }
}

bool FrameDecoder::TakeFrame(std::vector<WebSocketEvent>& events)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(buffer_.data());
    const std::size_t available = buffer_.size();
    // Returning false before the erase keeps the bytes, so the next Feed reads this header again
    // from its start.
    if (available < 2)
        return false;
    const bool final = (data[0] & kFinalBit) != 0;
    const std::uint8_t opcode = data[0] & kOpcodeBits;
    const bool masked = (data[1] & kMaskBit) != 0;
    std::uint64_t length = data[1] & 0x7F;
    std::size_t header = 2;
    if (length == kLength16) {
        if (available < 4)
            return false;
        length = (std::uint64_t(data[2]) << 8) | data[3];
        header = 4;
    } else if (length == kLength64) {
        if (available < 10)
            return false;
        length = 0;
        for (int index = 2; index < 10; ++index)
            length = (length << 8) | data[index];
        header = 10;
    }
    // Checked before waiting for the payload, so an oversized length fails at once instead of
    // filling the buffer. Control frames must be unfragmented and at most 125 bytes; a
    // continuation needs an open message, and a new data frame must not interrupt one.
    const bool broken = (data[0] & kReservedBits) != 0 || length > kLargestMessage ||
                        (IsControl(opcode) && (!final || length > 125)) ||
                        (opcode == 0 && !inMessage_) || ((opcode == 1 || opcode == 2) && inMessage_) ||
                        (opcode > 2 && opcode < 8) || opcode > 0xA;
    if (broken) {
        failed_ = true;
        events.push_back({WebSocketEvent::kProtocolError, std::string()});
        return false;
    }
    const std::size_t maskBytes = masked ? 4 : 0;
    if (available < header + maskBytes + length)
        return false;

    std::string payload = buffer_.substr(header + maskBytes, static_cast<std::size_t>(length));
    if (masked) {
        // mask points into buffer_, so the payload is unmasked before the erase below.
        const std::uint8_t* mask = data + header;
        for (std::size_t index = 0; index < payload.size(); ++index)
            payload[index] = static_cast<char>(payload[index] ^ mask[index % 4]);
    }
    buffer_.erase(0, header + maskBytes + static_cast<std::size_t>(length));

    if (opcode == static_cast<std::uint8_t>(Opcode::kPing)) {
        events.push_back({WebSocketEvent::kPing, payload});
    } else if (opcode == static_cast<std::uint8_t>(Opcode::kClose)) {
        events.push_back({WebSocketEvent::kClose, payload});
    } else if (opcode == static_cast<std::uint8_t>(Opcode::kPong)) {
        // Nothing asked for it; nothing to do.
    } else {
        // Text "Hel" without the final bit, a ping, then a final continuation "lo" give a kPing
        // event and after it one kMessage "Hello".
        message_ += payload;
        inMessage_ = !final;
        if (final) {
            events.push_back({WebSocketEvent::kMessage, std::move(message_)});
            // A moved-from string may hold anything, and the next message is appended to it.
            message_.clear();
        }
    }
    return true;
}

}  // namespace devtools
