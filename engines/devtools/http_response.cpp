/*
 * Reads one HTTP response from the start of the bytes received so far, and builds the request for
 * a WebSocket upgrade. Reading keeps nothing between calls: while the header or body is incomplete
 * it returns a response in its default state, and the caller can try again with more bytes. A
 * complete one reports in consumed how many bytes it took. Only Content-Length gives the body's
 * size; without it the body is empty.
 */
#include "engines/devtools/http_response.h"

#include <cctype>
#include <cstdlib>

namespace devtools {

namespace {

std::string Lower(std::string text)
{
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Digits only, and small enough to be a real body.
bool ReadLength(const std::string& text, std::size_t& length)
{
    // Nine digits reach 999999999 at most, which fits a 32-bit unsigned long. A repeated
    // Content-Length arrives joined, as "5, 5", and fails on the comma.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    length = static_cast<std::size_t>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

}  // namespace

HttpResponse ReadHttpResponse(const std::string& bytes)
{
    HttpResponse response;
    const std::size_t headerEnd = bytes.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return response;

    std::size_t lineEnd = bytes.find("\r\n");
    const std::string statusLine = bytes.substr(0, lineEnd);
    // In "HTTP/1.1 101" the version fills places 0 to 7, the space is at 8 and the code at 9 to
    // 11, hence at least 12 characters. The size is tested before place 8 is read.
    if (statusLine.compare(0, 5, "HTTP/") != 0 || statusLine.size() < 12 || statusLine[8] != ' ') {
        response.state = HttpResponse::kMalformed;
        return response;
    }
    const std::string code = statusLine.substr(9, 3);
    for (char c : code) {
        if (c < '0' || c > '9') {
            response.state = HttpResponse::kMalformed;
            return response;
        }
    }
    response.status = std::atoi(code.c_str());

    std::size_t lineStart = lineEnd + 2;
    // headerEnd is where the last header line's own CRLF starts, so each search in the loop finds
    // one. With no header fields, lineStart is already headerEnd + 2 and the loop is skipped.
    while (lineStart < headerEnd + 2) {
        lineEnd = bytes.find("\r\n", lineStart);
        const std::string line = bytes.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (line.empty())
            break;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            response.state = HttpResponse::kMalformed;
            return response;
        }
        // A field given more than once reads as one list, its values
        // joined in order, so that none of them goes unseen.
        const std::string name = Lower(Trimmed(line.substr(0, colon)));
        const std::string value = Trimmed(line.substr(colon + 1));
        auto known = response.headers.find(name);
        if (known == response.headers.end())
            response.headers[name] = value;
        else
            known->second += ", " + value;
    }

    const std::size_t bodyStart = headerEnd + 4;
    std::size_t length = 0;
    auto contentLength = response.headers.find("content-length");
    if (contentLength != response.headers.end() && !ReadLength(contentLength->second, length)) {
        response.state = HttpResponse::kMalformed;
        return response;
    }
    // bodyStart never exceeds the size, so the subtraction cannot wrap. A fresh response is
    // returned so that the status and headers read so far are not taken for a result.
    if (bytes.size() - bodyStart < length)
        return HttpResponse();
    response.body = bytes.substr(bodyStart, length);
    // Bytes after this point belong to whatever follows the response and are left to the caller.
    response.consumed = bodyStart + length;
    response.state = HttpResponse::kComplete;
    return response;
}

std::string WebSocketUpgradeRequest(int port, const std::string& path, const std::string& key)
{
    return "GET " + path + " HTTP/1.1\r\n"
           "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"
           "Upgrade: websocket\r\n"
           "Connection: Upgrade\r\n"
           "Sec-WebSocket-Key: " + key + "\r\n"
           "Sec-WebSocket-Version: 13\r\n\r\n";
}

}  // namespace devtools
