// Chromium's DevTools connection over two pipes (--remote-debugging-pipe),
// carrying every view's session (flattened sessions). Commands may be sent
// from any thread; a reader thread of our own takes answers and events off
// the pipe from Chromium.
#pragma once

#include <windows.h>

#include <nlohmann/json.hpp>

#include <atomic>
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

    // Takes our ends of the pipes, opened for overlapped I/O: the one
    // Chromium reads commands from, and the one it writes to. They are the
    // client's from here, closed by Stop, even when the open fails.
    bool Open(HANDLE commands, HANDLE answers);
    // Starts reading; only once Chromium holds its ends, or the reader
    // would find the pipe from it without a writer and take that for its end.
    void Start(EventSink sink);
    // Stops the reader (bounded) and closes our ends, which ends Chromium.
    void Stop();

    // Sends and waits for the answer; the answer's "result", or a null json
    // on an error answer, a lost connection or the deadline.
    nlohmann::json Call(const std::string& method, const nlohmann::json& params, const std::string& session,
                        DWORD timeoutMs = 5000);
    // Sends without waiting for the answer.
    void Post(const std::string& method, const nlohmann::json& params, const std::string& session);

    bool Connected() const { return toChromium_ != INVALID_HANDLE_VALUE && !lost_; }

private:
    static DWORD WINAPI ReaderMain(void* self);
    void ReadUntilClosed();
    void MarkLost();
    long long SendCommand(const std::string& method, const nlohmann::json& params, const std::string& session,
                          bool wantAnswer);
    bool SendText(const std::string& json);

    HANDLE toChromium_ = INVALID_HANDLE_VALUE;     // overlapped, written under sendLock_
    HANDLE fromChromium_ = INVALID_HANDLE_VALUE;   // overlapped, read by the reader alone
    HANDLE writeDone_ = nullptr;                   // the event of the write in flight
    HANDLE reader_ = nullptr;
    HANDLE readerStop_ = nullptr;     // set by Stop: the reader cancels its read and leaves
    HANDLE readerDone_ = nullptr;     // set once the reader has left our code
    HANDLE readerPark_ = nullptr;     // never set: the reader waits on it for good
    EventSink sink_;

    std::mutex sendLock_;
    std::mutex answerLock_;
    std::condition_variable answered_;
    std::map<long long, nlohmann::json> answers_;   // id → whole answer, for waiting callers
    std::map<long long, bool> waiting_;
    long long nextId_ = 1;
    std::atomic<bool> lost_{false};
};

}  // namespace devtools
