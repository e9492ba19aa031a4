/*
 * Decides whether a server accepted the WebSocket upgrade. ReadUpgradeAnswer parses the bytes as
 * an HTTP response and compares its headers with what the key demands. While the response is
 * incomplete the state stays kIncomplete, so the caller can ask again with more bytes. On
 * acceptance, consumed tells where the first frame starts.
 */
#include "engines/devtools/websocket_handshake.h"

#include "engines/devtools/base64.h"
#include "engines/devtools/http_response.h"
#include "engines/devtools/sha1.h"

#include <cctype>

namespace devtools {

namespace {

const char kAcceptSuffix[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// The cast matters: tolower is undefined for a negative char.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A missing header reads as empty, which fails each comparison made with it below.
std::string Header(const HttpResponse& response, const char* name)
{
    auto found = response.headers.find(name);
    return found == response.headers.end() ? std::string() : found->second;
}

// Connection is a comma-separated list of tokens; "upgrade" must be one.
bool ListsUpgrade(const std::string& connection)
{
    std::size_t start = 0;
    // For "keep-alive, Upgrade" the first token does not match; the second, trimmed and lowered,
    // does. An empty token is skipped.
    while (start <= connection.size()) {
        std::size_t comma = connection.find(',', start);
        if (comma == std::string::npos)
            comma = connection.size();
        std::string token = connection.substr(start, comma - start);
        std::size_t first = token.find_first_not_of(" \t");
        std::size_t last = token.find_last_not_of(" \t");
        if (first != std::string::npos && Lower(token.substr(first, last - first + 1)) == "upgrade")
            return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

std::string WebSocketAcceptFor(const std::string& key)
{
    return Base64Encode(Sha1(key + kAcceptSuffix));
}

UpgradeAnswer ReadUpgradeAnswer(const std::string& bytes, const std::string& key)
{
    UpgradeAnswer answer;
    HttpResponse response = ReadHttpResponse(bytes);
    if (response.state == HttpResponse::kIncomplete)
        return answer;
    // Refused from here on, unless every check below passes.
    answer.state = UpgradeAnswer::kRefused;
    if (response.state != HttpResponse::kComplete || response.status != 101)
        return answer;
    // A repeated header arrives joined with ", ", so a second accept value
    // never matches.
    if (Lower(Header(response, "upgrade")) != "websocket" || !ListsUpgrade(Header(response, "connection")) ||
        Header(response, "sec-websocket-accept") != WebSocketAcceptFor(key) ||
        response.headers.count("sec-websocket-extensions") != 0 ||
        response.headers.count("sec-websocket-protocol") != 0)
        return answer;
    answer.state = UpgradeAnswer::kAccepted;
    answer.consumed = response.consumed;
    return answer;
}

}  // namespace devtools
