// HTTP responses, and upgrade answers, read from whatever bytes came off the
// socket.
#include "engines/devtools/http_response.h"
#include "engines/devtools/websocket_handshake.h"
#include "fuzz/targets/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const devtools::HttpResponse response = devtools::ReadHttpResponse(bytes);
    // An accepted upgrade is a complete 101 and takes just what it took.
    const devtools::UpgradeAnswer upgrade = devtools::ReadUpgradeAnswer(bytes, "dGhlIHNhbXBsZSBub25jZQ==");
    FUZZ_CHECK(upgrade.state != devtools::UpgradeAnswer::kAccepted ||
               (response.state == devtools::HttpResponse::kComplete && response.status == 101 &&
                upgrade.consumed == response.consumed));
    FUZZ_CHECK(upgrade.state != devtools::UpgradeAnswer::kIncomplete ||
               response.state == devtools::HttpResponse::kIncomplete);
    if (response.state != devtools::HttpResponse::kComplete) {
        FUZZ_CHECK(response.consumed == 0);
        return 0;
    }
    FUZZ_CHECK(response.consumed <= bytes.size());
    FUZZ_CHECK(response.status >= 0 && response.status <= 999);
    // The body is the last thing the response took, right after the headers.
    FUZZ_CHECK(response.body.size() <= response.consumed);
    const std::size_t bodyStart = response.consumed - response.body.size();
    FUZZ_CHECK(bodyStart >= 4 && bytes.compare(bodyStart - 4, 4, "\r\n\r\n") == 0);
    FUZZ_CHECK(bytes.compare(bodyStart, response.body.size(), response.body) == 0);
    for (const auto& header : response.headers) {
        for (char c : header.first)
            FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
    }
    // More bytes behind a complete response change nothing about it.
    const devtools::HttpResponse again = devtools::ReadHttpResponse(bytes + "HTTP/1.1 200 OK\r\n\r\n");
    FUZZ_CHECK(again.state == devtools::HttpResponse::kComplete);
    FUZZ_CHECK(again.consumed == response.consumed && again.body == response.body);
    return 0;
}
