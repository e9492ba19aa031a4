// SHA-1, for the one place the WebSocket handshake needs it: the server
// proves it read our key by answering with a digest of it.
#pragma once

#include <string>

namespace devtools {

// The 20-byte digest of bytes.
std::string Sha1(const std::string& bytes);

}  // namespace devtools
