// Reading an HTTP/1.1 response from bytes gathered off a socket: the status
// line, the headers, and a body of Content-Length bytes. DevTools' HTTP
// endpoint keeps the connection open whatever the request says, so the end
// of a response is known only from its length, never from the socket closing.
#pragma once

#include <map>
#include <string>

namespace devtools {

struct HttpResponse {
    enum State { kIncomplete, kComplete, kMalformed } state = kIncomplete;
    int status = 0;
    std::map<std::string, std::string> headers;   // names in lower case; a repeated one's values joined by ", "
    std::string body;
    std::size_t consumed = 0;                     // bytes of the input the response took
};

// For a response with no Content-Length (the 101 of a WebSocket upgrade),
// the body is empty and whatever follows the headers is left unconsumed.
HttpResponse ReadHttpResponse(const std::string& bytes);

// The upgrade request for a WebSocket at path on 127.0.0.1:port.
std::string WebSocketUpgradeRequest(int port, const std::string& path, const std::string& key);

}  // namespace devtools
