// One WebSocket connection to Chromium's browser endpoint, carrying every
// view's session (flattened sessions). Commands may be sent from any thread;
// a reader thread of our own takes answers and events off the socket.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace devtools {

class DevToolsClient {
public:
    // Called on the reader thread for every message that is not an answer.
    using EventSink = std::function<void(const nlohmann::json& message)>;

    bool Connect(int port, const std::string& path, DWORD timeoutMs);
    void Start(EventSink sink);
    // Closes the socket and waits (bounded) for the reader to leave our code.
    void Stop();

    // Sends and waits for the answer; the answer's "result", or a null json
    // on an error answer, a lost connection or the deadline.
    nlohmann::json Call(const std::string& method, const nlohmann::json& params, const std::string& session,
                        DWORD timeoutMs = 5000);
    // Sends without waiting for the answer.
    void Post(const std::string& method, const nlohmann::json& params, const std::string& session);

    bool Connected() const { return socket_ != INVALID_SOCKET && !lost_; }

private:
    static DWORD WINAPI ReaderMain(void* self);
    void ReadUntilClosed();
    long long SendCommand(const std::string& method, const nlohmann::json& params, const std::string& session,
                          bool wantAnswer);
    bool SendFrame(int opcode, const std::string& payload);

    SOCKET socket_ = INVALID_SOCKET;
    std::string leftover_;            // bytes that came with the upgrade answer
    HANDLE reader_ = nullptr;
    HANDLE readerDone_ = nullptr;     // set once the reader has left our code
    HANDLE readerPark_ = nullptr;     // never set: the reader waits on it for good
    EventSink sink_;

    std::mutex sendLock_;
    std::mutex answerLock_;
    std::condition_variable answered_;
    std::map<long long, nlohmann::json> answers_;   // id → whole answer, for waiting callers
    std::map<long long, bool> waiting_;
    long long nextId_ = 1;
    bool lost_ = false;
    unsigned maskSeed_ = 0x9E3779B9u;
};

}  // namespace devtools
