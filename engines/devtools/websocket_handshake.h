// The WebSocket opening handshake, as the client checks it: the server must
// switch protocols to "websocket" and prove it read our key by answering
// with the digest of the key and the protocol's fixed suffix.
#pragma once

#include <string>

namespace devtools {

// What the server must answer key with in its Sec-WebSocket-Accept.
std::string WebSocketAcceptFor(const std::string& key);

struct UpgradeAnswer {
    enum State { kIncomplete, kAccepted, kRefused } state = kIncomplete;
    std::size_t consumed = 0;   // bytes the answer took; frames may follow it
};

// Reads the server's answer to our upgrade request sent with key. Anything
// but a 101 with the right Upgrade, Connection and Sec-WebSocket-Accept, and
// no extension or subprotocol we did not ask for, is refused.
UpgradeAnswer ReadUpgradeAnswer(const std::string& bytes, const std::string& key);

}  // namespace devtools
