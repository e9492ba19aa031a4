// The DevTools engine's pure parts: WebSocket frames and handshake, HTTP
// responses, SHA-1, base64, the DevToolsActivePort file, the launch script, message routing
// and input conversion.
#include "engines/devtools/base64.h"
#include "engines/devtools/cdp_events.h"
#include "engines/devtools/chromium_launch.h"
#include "engines/devtools/cursor_shape.h"
#include "engines/devtools/http_response.h"
#include "engines/devtools/ime_composition.h"
#include "engines/devtools/page_input.h"
#include "engines/devtools/sha1.h"
#include "engines/devtools/websocket_frame.h"
#include "engines/devtools/websocket_handshake.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace devtools {
namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// A server frame (unmasked) with the given first byte and payload, in the
// shortest length form.
std::string ServerFrame(int firstByte, const std::string& payload)
{
    std::string frame(1, static_cast<char>(firstByte));
    if (payload.size() < 126) {
        frame.push_back(static_cast<char>(payload.size()));
    } else if (payload.size() <= 0xFFFF) {
        frame += Bytes({126, int(payload.size() >> 8), int(payload.size() & 0xFF)});
    } else {
        frame.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>(static_cast<std::uint64_t>(payload.size()) >> shift));
    }
    return frame + payload;
}

TEST(WebSocketFrame, ClientFramesAreMaskedWithTheRightLengthForm)
{
    const std::uint8_t mask[4] = {0x11, 0x22, 0x33, 0x44};
    struct Case {
        std::size_t length;
        std::string header;   // bytes before the mask
    } const cases[] = {
        {0, Bytes({0x81, 0x80})},
        {125, Bytes({0x81, 0x80 | 125})},
        {126, Bytes({0x81, 0x80 | 126, 0x00, 126})},
        {65535, Bytes({0x81, 0x80 | 126, 0xFF, 0xFF})},
        {65536, Bytes({0x81, 0x80 | 127, 0, 0, 0, 0, 0, 1, 0, 0})},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.length);
        std::string payload(row.length, 'x');
        std::string frame = EncodeClientFrame(Opcode::kText, payload, mask);
        ASSERT_EQ(frame.size(), row.header.size() + 4 + row.length);
        EXPECT_EQ(frame.substr(0, row.header.size()), row.header);
        EXPECT_EQ(frame.substr(row.header.size(), 4), Bytes({0x11, 0x22, 0x33, 0x44}));
        for (std::size_t index = 0; index < row.length; ++index)
            ASSERT_EQ(static_cast<std::uint8_t>(frame[row.header.size() + 4 + index]), 'x' ^ mask[index % 4]);
    }
}

TEST(WebSocketFrame, DecoderGivesWholeMessagesWhateverTheSplits)
{
    const std::string big(70000, 'b');
    struct Case {
        const char* name;
        std::string stream;
        std::vector<WebSocketEvent::Kind> kinds;
        std::vector<std::string> payloads;
    } const cases[] = {
        {"short text", ServerFrame(0x81, "hello"), {WebSocketEvent::kMessage}, {"hello"}},
        {"16-bit length", ServerFrame(0x81, std::string(300, 'm')), {WebSocketEvent::kMessage}, {std::string(300, 'm')}},
        {"64-bit length", ServerFrame(0x81, big), {WebSocketEvent::kMessage}, {big}},
        {"fragments with a ping between",
         ServerFrame(0x01, "he") + ServerFrame(0x89, "p") + ServerFrame(0x00, "ll") + ServerFrame(0x80, "o"),
         {WebSocketEvent::kPing, WebSocketEvent::kMessage},
         {"p", "hello"}},
        {"two messages in one read", ServerFrame(0x81, "a") + ServerFrame(0x81, "b"),
         {WebSocketEvent::kMessage, WebSocketEvent::kMessage},
         {"a", "b"}},
        {"masked by the sender", Bytes({0x81, 0x83, 1, 2, 3, 4, 'a' ^ 1, 'b' ^ 2, 'c' ^ 3}),
         {WebSocketEvent::kMessage},
         {"abc"}},
        {"pong is dropped", ServerFrame(0x8A, "x") + ServerFrame(0x81, "y"), {WebSocketEvent::kMessage}, {"y"}},
        {"close", ServerFrame(0x88, Bytes({0x03, 0xE8})), {WebSocketEvent::kClose}, {Bytes({0x03, 0xE8})}},
        {"continuation without a start", ServerFrame(0x80, "x"), {WebSocketEvent::kProtocolError}, {""}},
        {"reserved bits", ServerFrame(0xC1, "x"), {WebSocketEvent::kProtocolError}, {""}},
        {"fragmented ping", ServerFrame(0x09, "x"), {WebSocketEvent::kProtocolError}, {""}},
        {"new text inside a fragmented one", ServerFrame(0x01, "a") + ServerFrame(0x81, "b"),
         {WebSocketEvent::kProtocolError},
         {""}},
    };
    for (const Case& row : cases) {
        for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4096), row.stream.size()}) {
            SCOPED_TRACE(std::string(row.name) + ", pieces of " + std::to_string(piece));
            FrameDecoder decoder;
            std::vector<WebSocketEvent> events;
            for (std::size_t offset = 0; offset < row.stream.size(); offset += piece)
                decoder.Feed(row.stream.data() + offset, std::min(piece, row.stream.size() - offset), events);
            ASSERT_EQ(events.size(), row.kinds.size());
            for (std::size_t index = 0; index < events.size(); ++index) {
                EXPECT_EQ(events[index].kind, row.kinds[index]);
                EXPECT_EQ(events[index].payload, row.payloads[index]);
            }
        }
    }
}

TEST(HttpResponseReading, ByContentLengthNotByTheConnectionClosing)
{
    const std::string upgrade = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n";
    const std::string json = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        HttpResponse::State state;
        int status;
        std::string body;
        std::size_t consumed;
    } const cases[] = {
        {"upgrade, frame bytes after it", upgrade + Bytes({0x81, 0x00}), HttpResponse::kComplete, 101, "",
         upgrade.size()},
        {"body complete", json + "{\"a\":1}", HttpResponse::kComplete, 200, "{\"a\":1}", json.size() + 7},
        {"body short", json + "{\"a\"", HttpResponse::kIncomplete, 0, "", 0},
        {"body and more", json + "{\"a\":1}GET", HttpResponse::kComplete, 200, "{\"a\":1}", json.size() + 7},
        {"headers unfinished", "HTTP/1.1 200 OK\r\nContent-Len", HttpResponse::kIncomplete, 0, "", 0},
        {"not HTTP", "SSH-2.0-x\r\n\r\n", HttpResponse::kMalformed, 0, "", 0},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n1", HttpResponse::kMalformed, 0, "",
         0},
        {"header names any case", "HTTP/1.1 200 OK\r\ncontent-LENGTH:  2 \r\n\r\nok", HttpResponse::kComplete, 200,
         "ok", 42},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HttpResponse response = ReadHttpResponse(row.bytes);
        EXPECT_EQ(response.state, row.state);
        if (row.state != HttpResponse::kComplete)
            continue;
        EXPECT_EQ(response.status, row.status);
        EXPECT_EQ(response.body, row.body);
        EXPECT_EQ(response.consumed, row.consumed);
    }
}

TEST(HttpResponseReading, RepeatedHeadersAreJoinedNotOverwritten)
{
    HttpResponse response = ReadHttpResponse("HTTP/1.1 200 OK\r\nX-A: 1\r\nx-a: 2\r\nX-B: 3\r\n\r\n");
    ASSERT_EQ(response.state, HttpResponse::kComplete);
    EXPECT_EQ(response.headers["x-a"], "1, 2");
    EXPECT_EQ(response.headers["x-b"], "3");
    // Two lengths are no length.
    EXPECT_EQ(ReadHttpResponse("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok").state,
              HttpResponse::kMalformed);
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        text.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
        text.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
    }
    return text;
}

TEST(Sha1, KnownDigestsAcrossTheBlockBoundaries)
{
    std::string everyByte;
    for (int value = 0; value < 256; ++value)
        everyByte.push_back(static_cast<char>(value));
    struct Case {
        const char* name;
        std::string bytes;
        const char* digest;
    } const cases[] = {
        {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        // The length still fits the last block at 55 bytes, needs another at 56.
        {"55 bytes", std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {"56 bytes", std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {"63 bytes", std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {"64 bytes", std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {"65 bytes", std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
        {"every byte value", everyByte, "4916d6bdb7f78e6803698cab32d1586ea457dfc8"},
        {"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::string digest = Sha1(row.bytes);
        ASSERT_EQ(digest.size(), 20u);
        EXPECT_EQ(Hex(digest), row.digest);
    }
}

TEST(WebSocketHandshake, OnlyAServerThatReadOurKeyIsAccepted)
{
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    const std::string accept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";
    EXPECT_EQ(WebSocketAcceptFor(key), accept);

    const std::string status = "HTTP/1.1 101 Switching Protocols\r\n";
    const std::string upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
    const std::string good = status + upgrade + "Sec-WebSocket-Accept: " + accept + "\r\n\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        UpgradeAnswer::State state;
    } const cases[] = {
        {"the right answer", good, UpgradeAnswer::kAccepted},
        {"names and tokens in any case, Connection a list",
         status + "UPGRADE: WebSocket\r\nconnection: keep-alive, upgrade\r\nsec-websocket-accept:" + accept +
             "\r\n\r\n",
         UpgradeAnswer::kAccepted},
        {"not all there yet", good.substr(0, good.size() - 2), UpgradeAnswer::kIncomplete},
        {"accept missing", status + upgrade + "\r\n", UpgradeAnswer::kRefused},
        {"accept for another key", status + upgrade + "Sec-WebSocket-Accept: " + WebSocketAcceptFor("x") + "\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"accept in another case", status + upgrade + "Sec-WebSocket-Accept: S3PPLMBITXAQ9KYGZZHZRBK+XOO=\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"accept empty", status + upgrade + "Sec-WebSocket-Accept:\r\n\r\n", UpgradeAnswer::kRefused},
        {"accept twice, both right",
         status + upgrade + "Sec-WebSocket-Accept: " + accept + "\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"accept twice, one wrong",
         status + upgrade + "Sec-WebSocket-Accept: x\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"status 200", "HTTP/1.1 200 OK\r\n" + upgrade + "Sec-WebSocket-Accept: " + accept + "\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"no Upgrade", status + "Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"Upgrade to something else",
         status + "Upgrade: h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"Connection without upgrade",
         status + "Upgrade: websocket\r\nConnection: upgraded\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"an extension we did not ask for",
         status + upgrade + "Sec-WebSocket-Accept: " + accept + "\r\nSec-WebSocket-Extensions: permessage-deflate\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"a subprotocol we did not ask for",
         status + upgrade + "Sec-WebSocket-Accept: " + accept + "\r\nSec-WebSocket-Protocol: chat\r\n\r\n",
         UpgradeAnswer::kRefused},
        {"not HTTP", "SSH-2.0-x\r\n\r\n", UpgradeAnswer::kRefused},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadUpgradeAnswer(row.bytes, key).state, row.state);
    }
    // Frames that came in the same read stay for the frame decoder.
    UpgradeAnswer answer = ReadUpgradeAnswer(good + Bytes({0x81, 0x00}), key);
    ASSERT_EQ(answer.state, UpgradeAnswer::kAccepted);
    EXPECT_EQ(answer.consumed, good.size());
}

TEST(Base64, RoundTripsAndRefusesWhatCannotBe)
{
    struct Case {
        std::string bytes;
        std::string text;
    } const cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {Bytes({0xFF, 0xFE, 0x00}), "//4A"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Base64Encode(row.bytes), row.text);
        std::string decoded;
        EXPECT_TRUE(Base64Decode(row.text, decoded));
        EXPECT_EQ(decoded, row.bytes);
    }
    for (const char* broken : {"Zg=", "Z===", "Zg=a", "Zm9v!A==", "=Zm9"}) {
        SCOPED_TRACE(broken);
        std::string decoded;
        EXPECT_FALSE(Base64Decode(broken, decoded));
    }
}

TEST(DevToolsActivePort, PortAndBrowserPath)
{
    struct Case {
        std::string text;
        bool read;
        int port;
        std::string path;
    } const cases[] = {
        {"9222\n/devtools/browser/abc\n", true, 9222, "/devtools/browser/abc"},
        {"41235\r\n/devtools/browser/x-y", true, 41235, "/devtools/browser/x-y"},
        {"9222\n", false, 0, ""},                        // written halfway
        {"", false, 0, ""},
        {"0\n/devtools/browser/a", false, 0, ""},
        {"70000\n/devtools/browser/a", false, 0, ""},
        {"92a2\n/devtools/browser/a", false, 0, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        int port = 0;
        std::string path;
        ASSERT_EQ(ReadDevToolsActivePort(row.text, port, path), row.read);
        if (row.read) {
            EXPECT_EQ(port, row.port);
            EXPECT_EQ(path, row.path);
        }
    }
}

TEST(ChromiumLaunch, ListensOnLoopbackWithAFreshProfileAndSandboxOffOnlyForRoot)
{
    std::string script = ChromiumLaunchScript("/tmp/run-1", 1200, 700);
    for (const char* part : {"--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                             "--user-data-dir=\"$run/profile\"", "run='/tmp/run-1'", "--headless=new",
                             "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                             "--disable-component-update", "--disable-sync", "--window-size=1200,700",
                             "[ \"$(id -u)\" = 0 ] && sandbox=--no-sandbox", "echo 'no chromium' > \"$run/failed\""}) {
        EXPECT_NE(script.find(part), std::string::npos) << part;
    }
    // The sandbox goes only through the uid check.
    EXPECT_EQ(script.find("--no-sandbox"), script.rfind("--no-sandbox"));
    std::string stop = ChromiumStopCommand(4321, "/tmp/run-1");
    EXPECT_NE(stop.find("kill -TERM -4321"), std::string::npos);
    EXPECT_NE(stop.find("kill -KILL -4321"), std::string::npos);
    EXPECT_NE(stop.find("rm -rf '/tmp/run-1'"), std::string::npos);
}

TEST(MessageRouting, EachEventOfInterestAndNothingElse)
{
    struct Case {
        const char* message;
        CdpEvent::Kind kind;
        const char* session;
        const char* text;
        const char* target;
        const char* opener;
    } const cases[] = {
        {R"({"id":7,"result":{}})", CdpEvent::kResponse, "", "", "", ""},
        {R"({"method":"Runtime.bindingCalled","sessionId":"S","params":{"name":"__pelitravionTitle","payload":"T"}})",
         CdpEvent::kTitle, "S", "T", "", ""},
        {R"({"method":"Runtime.bindingCalled","sessionId":"S","params":{"name":"__pelitravionCursor","payload":"text"}})",
         CdpEvent::kCursor, "S", "text", "", ""},
        {R"({"method":"Runtime.bindingCalled","sessionId":"S","params":{"name":"other","payload":"T"}})",
         CdpEvent::kIgnored, "S", "", "", ""},
        {R"({"method":"Page.frameNavigated","sessionId":"S","params":{"frame":{"id":"F","url":"http://a/b","urlFragment":"#c"}}})",
         CdpEvent::kAddress, "S", "http://a/b#c", "", ""},
        {R"({"method":"Page.frameNavigated","sessionId":"S","params":{"frame":{"id":"G","parentId":"F","url":"http://ad/"}}})",
         CdpEvent::kIgnored, "S", "", "", ""},
        {R"({"method":"Page.navigatedWithinDocument","sessionId":"S","params":{"frameId":"F","url":"http://a/#x"}})",
         CdpEvent::kAddress, "S", "http://a/#x", "F", ""},
        {R"({"method":"Page.frameStartedLoading","sessionId":"S","params":{"frameId":"F"}})", CdpEvent::kLoadStarted,
         "S", "", "F", ""},
        {R"({"method":"Page.frameStoppedLoading","sessionId":"S","params":{"frameId":"F"}})", CdpEvent::kLoadStopped,
         "S", "", "F", ""},
        {R"({"method":"Page.screencastFrame","sessionId":"S","params":{"data":"QUJD","sessionId":12,"metadata":{}}})",
         CdpEvent::kScreencastFrame, "S", "QUJD", "", ""},
        {R"({"method":"Page.windowOpen","sessionId":"S","params":{"url":"http://n/","windowName":"_blank"}})",
         CdpEvent::kWindowRequested, "S", "http://n/", "", ""},
        {R"({"method":"Target.targetCreated","params":{"targetInfo":{"targetId":"P","type":"page","openerId":"O"}}})",
         CdpEvent::kPageCreated, "", "", "P", "O"},
        {R"({"method":"Target.targetCreated","params":{"targetInfo":{"targetId":"W","type":"service_worker"}}})",
         CdpEvent::kIgnored, "", "", "", ""},
        {R"({"method":"Page.screencastFrame","sessionId":"S","params":{"data":"QUJD"}})", CdpEvent::kIgnored, "S", "",
         "", ""},
        {R"({"method":"Page.frameNavigated","params":"not an object"})", CdpEvent::kIgnored, "", "", "", ""},
        {R"([1,2])", CdpEvent::kIgnored, "", "", "", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.message);
        nlohmann::json message = nlohmann::json::parse(row.message, nullptr, false);
        ASSERT_FALSE(message.is_discarded());
        CdpEvent event = ClassifyMessage(message);
        EXPECT_EQ(event.kind, row.kind);
        if (row.kind == CdpEvent::kIgnored)
            continue;
        EXPECT_EQ(event.session, row.session);
        EXPECT_EQ(event.text, row.text);
        EXPECT_EQ(event.target, row.target);
        EXPECT_EQ(event.opener, row.opener);
    }
    EXPECT_EQ(ClassifyMessage(nlohmann::json::parse(R"({"id":7,"result":{}})")).id, 7);
    EXPECT_EQ(ClassifyMessage(nlohmann::json::parse(
                  R"({"method":"Page.screencastFrame","sessionId":"S","params":{"data":"","sessionId":12}})"))
                  .number,
              12);
}

TEST(CursorShape, CssCursorsToSystemCursors)
{
    using C = SystemCursor;
    struct Case {
        std::string css;
        SystemCursor cursor;
    } const cases[] = {
        {"pointer", C::kHand},           {"text", C::kIBeam},              {"vertical-text", C::kIBeam},
        {"wait", C::kWait},              {"progress", C::kAppStarting},    {"crosshair", C::kCross},
        {"move", C::kSizeAll},           {"all-scroll", C::kSizeAll},      {"ew-resize", C::kSizeWE},
        {"col-resize", C::kSizeWE},      {"e-resize", C::kSizeWE},         {"w-resize", C::kSizeWE},
        {"ns-resize", C::kSizeNS},       {"row-resize", C::kSizeNS},       {"n-resize", C::kSizeNS},
        {"s-resize", C::kSizeNS},        {"nwse-resize", C::kSizeNWSE},    {"se-resize", C::kSizeNWSE},
        {"nesw-resize", C::kSizeNESW},   {"sw-resize", C::kSizeNESW},      {"not-allowed", C::kNo},
        {"no-drop", C::kNo},             {"help", C::kHelp},               {"default", C::kArrow},
        {"auto", C::kArrow},
        // Images go first with a keyword last to fall back on: the keyword counts.
        {"url(\"http://a/b.cur\") 4 4, pointer", C::kHand},
        {"url(\"a,b.png\"), url(c.png), move", C::kSizeAll},
        {"  Pointer \t", C::kHand},
        // Whatever else a page can send is the arrow.
        {"", C::kArrow},                 {"grab", C::kArrow},              {"pointerx", C::kArrow},
        {"point", C::kArrow},            {"pointer,", C::kArrow},          {std::string("pointer\0x", 9), C::kArrow},
        {std::string(100000, 'p') + "pointer", C::kArrow},                 {std::string(100000, ',') + "wait", C::kWait},
        {"\xE6\x89\x8B", C::kArrow},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.css.substr(0, 60));
        EXPECT_EQ(static_cast<int>(CursorForCss(row.css)), static_cast<int>(row.cursor));
    }
}

TEST(CursorShape, NumbersAreTheSystemCursors)
{
    struct Case {
        SystemCursor cursor;
        LPSTR system;
    } const cases[] = {
        {SystemCursor::kArrow, IDC_ARROW},       {SystemCursor::kIBeam, IDC_IBEAM},
        {SystemCursor::kWait, IDC_WAIT},         {SystemCursor::kCross, IDC_CROSS},
        {SystemCursor::kSizeNWSE, IDC_SIZENWSE}, {SystemCursor::kSizeNESW, IDC_SIZENESW},
        {SystemCursor::kSizeWE, IDC_SIZEWE},     {SystemCursor::kSizeNS, IDC_SIZENS},
        {SystemCursor::kSizeAll, IDC_SIZEALL},   {SystemCursor::kNo, IDC_NO},
        {SystemCursor::kHand, IDC_HAND},         {SystemCursor::kAppStarting, IDC_APPSTARTING},
        {SystemCursor::kHelp, IDC_HELP},
    };
    for (const Case& row : cases)
        EXPECT_EQ(MAKEINTRESOURCEA(static_cast<WORD>(row.cursor)), row.system) << static_cast<int>(row.cursor);
}

TEST(PageInput, AddressesAsTyped)
{
    struct Case {
        const char* typed;
        const char* navigated;
    } const cases[] = {
        {"http://example.com/", "http://example.com/"},
        {"https://a.b/c?d", "https://a.b/c?d"},
        {"example.com/a", "http://example.com/a"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"127.0.0.1:5000", "http://127.0.0.1:5000"},
        {"about:blank", "about:blank"},
        {"data:text/html,<p>x", "data:text/html,<p>x"},
        {"  example.com  ", "http://example.com"},
        {"", "about:blank"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(NavigableAddress(row.typed), row.navigated) << row.typed;
}

TEST(PageInput, CharactersAsUtf8)
{
    struct Case {
        std::vector<std::uint16_t> units;
        std::string utf8;
    } const cases[] = {
        {{'a'}, "a"},
        {{0x4E2D, 0x6587}, "\xE4\xB8\xAD\xE6\x96\x87"},          // 中文
        {{0x00E9}, "\xC3\xA9"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},                  // a surrogate pair
        {{0xDE00, 'b'}, "b"},                                    // a lone low half is dropped
        {{0xD83D, 'c'}, "c"},                                    // a high half without its low half too
    };
    for (const Case& row : cases) {
        std::uint16_t pending = 0;
        std::string text;
        for (std::uint16_t unit : row.units)
            text += Utf8FromUnit(unit, pending);
        EXPECT_EQ(text, row.utf8);
    }
}

TEST(ImeComposition, TextAndCaretAsThePageTakesThem)
{
    struct Case {
        const char* name;
        std::u16string units;
        long cursor;
        std::string text;
        long caret;
    } const cases[] = {
        {"caret inside", u"\u4E2D\u6587", 1, "\xE4\xB8\xAD\xE6\x96\x87", 1},
        {"caret at the start", u"ni", 0, "ni", 0},
        {"caret at the end", u"ni", 2, "ni", 2},
        {"no caret given", u"ni", -1, "ni", 2},
        {"caret past the end", u"ni", 9, "ni", 2},
        {"empty: the composition ends", u"", -1, "", 0},
        // Offsets count UTF-16 units, as the input method's caret does.
        {"a surrogate pair", u"\U0001F600a", 2, "\xF0\x9F\x98\x80" "a", 2},
        {"a lone half keeps its place", u"\xD83Dx", 1, "\xEF\xBF\xBDx", 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        nlohmann::json params = ImeCompositionParams(row.units, row.cursor);
        EXPECT_EQ(params["text"], row.text);
        EXPECT_EQ(params["selectionStart"], row.caret);
        EXPECT_EQ(params["selectionEnd"], row.caret);
    }
    EXPECT_EQ(Utf8FromUtf16(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(PageInput, KeysButtonsAndModifiers)
{
    EXPECT_STREQ(KeyNameFor(0x08).key, "Backspace");
    EXPECT_STREQ(KeyNameFor(0x25).code, "ArrowLeft");
    EXPECT_STREQ(KeyNameFor(0x7B).key, "F12");
    EXPECT_EQ(KeyNameFor('A').key, nullptr);
    EXPECT_EQ(ModifierBits(true, true, true), 11);
    EXPECT_EQ(ModifierBits(false, true, false), 2);
    EXPECT_EQ(ButtonBits(0x0001 | 0x0010), 5);
    EXPECT_EQ(ButtonBits(0x0002 | 0x0004), 2);   // MK_SHIFT is no button
}

TEST(PageInput, PagesLaidOutAtTheDisplaysScale)
{
    struct Case {
        int width, height, dpi;
        int cssWidth, cssHeight;
        double scale;
    } const cases[] = {
        {1200, 700, 96, 1200, 700, 1.0},
        {1200, 700, 144, 800, 467, 1.5},     // 466.67 rounds up
        {1000, 600, 120, 800, 480, 1.25},
        {1920, 1080, 192, 960, 540, 2.0},
        {1, 1, 144, 1, 1, 1.5},              // never below one CSS pixel
        {0, 0, 96, 1, 1, 1.0},
        {-5, 300, 96, 1, 300, 1.0},
        {800, 600, 0, 800, 600, 1.0},        // no DPI known: 96
        {800, 600, -1, 800, 600, 1.0},
        {800, 800, 100000, 100, 100, 8.0},   // an absurd DPI is held at 8 times
    };
    for (const Case& row : cases) {
        PageMetrics metrics = MetricsForWindow(row.width, row.height, row.dpi);
        EXPECT_EQ(metrics.cssWidth, row.cssWidth) << row.width << " at " << row.dpi;
        EXPECT_EQ(metrics.cssHeight, row.cssHeight) << row.height << " at " << row.dpi;
        EXPECT_DOUBLE_EQ(metrics.scale, row.scale) << row.dpi;
    }
    EXPECT_DOUBLE_EQ(PageCoordinate(150, 1.5), 100.0);
    EXPECT_DOUBLE_EQ(PageCoordinate(-3, 1.5), -2.0);
    EXPECT_DOUBLE_EQ(PageCoordinate(7, 0.0), 7.0);
}

}  // namespace
}  // namespace devtools
