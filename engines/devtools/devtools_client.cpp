#include "engines/devtools/devtools_client.h"

#include "engines/devtools/base64.h"
#include "engines/devtools/http_response.h"
#include "engines/devtools/websocket_frame.h"
#include "engines/devtools/websocket_handshake.h"

#include <ws2tcpip.h>

#include <vector>

namespace devtools {

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

bool SendAll(SOCKET socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        int count = send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

bool DevToolsClient::Connect(int port, const std::string& path, DWORD timeoutMs)
{
    WSADATA winsock;
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0)
        return false;
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    DWORD timeout = timeoutMs;
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    BOOL noDelay = TRUE;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(socket_);
        socket_ = INVALID_SOCKET;
        return false;
    }

    std::string nonce(16, '\0');
    for (char& c : nonce)
        c = static_cast<char>(GetTickCount() * 2654435761u >> 24 ^ (&c - &nonce[0]) * 97);
    const std::string key = Base64Encode(nonce);
    if (!SendAll(socket_, WebSocketUpgradeRequest(port, path, key))) {
        closesocket(socket_);
        socket_ = INVALID_SOCKET;
        return false;
    }
    std::string received;
    std::vector<char> chunk(4096);
    for (;;) {
        // Whatever listens on the port must prove it is a WebSocket server
        // that read our key before a single command goes to it.
        UpgradeAnswer answer = ReadUpgradeAnswer(received, key);
        if (answer.state == UpgradeAnswer::kAccepted) {
            leftover_ = received.substr(answer.consumed);
            break;
        }
        int count = answer.state == UpgradeAnswer::kIncomplete
                        ? recv(socket_, chunk.data(), static_cast<int>(chunk.size()), 0)
                        : -1;
        if (count <= 0) {
            closesocket(socket_);
            socket_ = INVALID_SOCKET;
            return false;
        }
        received.append(chunk.data(), static_cast<std::size_t>(count));
    }
    DWORD forever = 0;
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&forever), sizeof forever);
    return true;
}

void DevToolsClient::Start(EventSink sink)
{
    sink_ = std::move(sink);
    readerDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    readerPark_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    reader_ = CreateThread(nullptr, 0, ReaderMain, this, 0, nullptr);
}

DWORD WINAPI DevToolsClient::ReaderMain(void* self)
{
    auto* client = static_cast<DevToolsClient*>(self);
    client->ReadUntilClosed();
    // The library may be on its way out of the process: signal that we are
    // done and park inside the system, never to return into our code.
    SignalObjectAndWait(client->readerDone_, client->readerPark_, INFINITE, FALSE);
    return 0;
}

void DevToolsClient::ReadUntilClosed()
{
    FrameDecoder decoder;
    std::vector<WebSocketEvent> events;
    std::vector<char> chunk(kReadChunk);
    decoder.Feed(leftover_.data(), leftover_.size(), events);
    leftover_.clear();
    bool open = true;
    while (open) {
        for (WebSocketEvent& event : events) {
            if (event.kind == WebSocketEvent::kPing) {
                SendFrame(static_cast<int>(Opcode::kPong), event.payload);
            } else if (event.kind == WebSocketEvent::kMessage) {
                nlohmann::json message = nlohmann::json::parse(event.payload, nullptr, false);
                if (message.is_discarded())
                    continue;
                auto id = message.find("id");
                if (id != message.end() && id->is_number_integer()) {
                    std::lock_guard<std::mutex> hold(answerLock_);
                    long long number = id->get<long long>();
                    if (waiting_.count(number)) {
                        answers_[number] = std::move(message);
                        answered_.notify_all();
                    }
                } else if (sink_) {
                    sink_(message);
                }
            } else {
                open = false;
            }
        }
        events.clear();
        if (!open)
            break;
        int count = recv(socket_, chunk.data(), static_cast<int>(chunk.size()), 0);
        if (count <= 0)
            break;
        decoder.Feed(chunk.data(), static_cast<std::size_t>(count), events);
    }
    std::lock_guard<std::mutex> hold(answerLock_);
    lost_ = true;
    answered_.notify_all();
}

void DevToolsClient::Stop()
{
    if (socket_ != INVALID_SOCKET) {
        shutdown(socket_, SD_BOTH);
        closesocket(socket_);
    }
    if (reader_ != nullptr) {
        // A parked reader holds no lock, so ending it is safe; one still in
        // our code after the deadline is ended all the same, the library is
        // going.
        WaitForSingleObject(readerDone_, 2000);
        TerminateThread(reader_, 0);
        WaitForSingleObject(reader_, 1000);
        CloseHandle(reader_);
        reader_ = nullptr;
    }
    socket_ = INVALID_SOCKET;
}

bool DevToolsClient::SendFrame(int opcode, const std::string& payload)
{
    std::lock_guard<std::mutex> hold(sendLock_);
    if (socket_ == INVALID_SOCKET)
        return false;
    std::uint8_t mask[4];
    for (std::uint8_t& byte : mask) {
        maskSeed_ = maskSeed_ * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(maskSeed_ >> 24);
    }
    return SendAll(socket_, EncodeClientFrame(static_cast<Opcode>(opcode), payload, mask));
}

long long DevToolsClient::SendCommand(const std::string& method, const nlohmann::json& params,
                                      const std::string& session, bool wantAnswer)
{
    long long id;
    {
        std::lock_guard<std::mutex> hold(answerLock_);
        id = nextId_++;
        if (wantAnswer)
            waiting_[id] = true;
    }
    nlohmann::json command = {{"id", id}, {"method", method}, {"params", params}};
    if (!session.empty())
        command["sessionId"] = session;
    if (!SendFrame(static_cast<int>(Opcode::kText), command.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
        return 0;
    return id;
}

nlohmann::json DevToolsClient::Call(const std::string& method, const nlohmann::json& params,
                                    const std::string& session, DWORD timeoutMs)
{
    long long id = SendCommand(method, params, session, true);
    std::unique_lock<std::mutex> hold(answerLock_);
    answered_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                       [&] { return id == 0 || lost_ || answers_.count(id) != 0; });
    nlohmann::json result;
    auto found = answers_.find(id);
    if (found != answers_.end()) {
        auto value = found->second.find("result");
        if (value != found->second.end())
            result = *value;
        answers_.erase(found);
    }
    waiting_.erase(id);
    return result;
}

void DevToolsClient::Post(const std::string& method, const nlohmann::json& params, const std::string& session)
{
    SendCommand(method, params, session, false);
}

}  // namespace devtools
