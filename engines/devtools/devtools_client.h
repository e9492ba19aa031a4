// Chromium's DevTools connection over two pipes (--remote-debugging-pipe),
// carrying every view's session (flattened sessions). Commands may be sent
// from any thread and never wait for Chromium: a writer thread of our own
// puts them on the pipe in the order they were sent, and a reader thread
// takes answers and events off the pipe from Chromium.
#pragma once

#include <windows.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace devtools {

class DevToolsClient {
public:
    // Called on the reader thread for every message that is not an answer;
    // it may take what it keeps out of the message.
    using EventSink = std::function<void(nlohmann::json& message)>;
    // Called once when the connection is lost other than by Stop: Chromium
    // ended, was killed, or stopped taking commands for good.
    using LostSink = std::function<void()>;
    // Called on the reader thread with the whole answer to a command
    // ("result" or "error"); never for a command whose answer is lost.
    using AnswerHandler = std::function<void(const nlohmann::json& answer)>;

    // Takes our ends of the pipes, opened for overlapped I/O: the one
    // Chromium reads commands from, and the one it writes to. They are the
    // client's from here, closed by Stop, even when the open fails. A
    // client that was stopped may be opened again.
    bool Open(HANDLE commands, HANDLE answers);
    // Starts reading and writing; only once Chromium holds its ends, or the
    // reader would find the pipe from it without a writer and take that
    // for its end.
    void Start(EventSink sink, LostSink lost = nullptr);
    // Stops both threads (bounded) and closes our ends, which ends Chromium.
    // Never called while holding a lock the sinks or handlers take.
    void Stop();

    // Sends and waits for the answer; the answer's "result", or a null json
    // on an error answer, a lost connection or the deadline. Never on the
    // browser's thread: Chromium may take its time.
    nlohmann::json Call(const std::string& method, const nlohmann::json& params, const std::string& session,
                        DWORD timeoutMs = 5000);
    // Sends without waiting for the answer.
    void Post(const std::string& method, const nlohmann::json& params, const std::string& session);
    // Sends without waiting; onAnswer hears the answer when it comes.
    void Send(const std::string& method, const nlohmann::json& params, const std::string& session,
              AnswerHandler onAnswer);

    bool Connected() const { return opened_ && !lost_; }

private:
    static DWORD WINAPI ReaderMain(void* self);
    static DWORD WINAPI WriterMain(void* self);
    void ReadUntilClosed();
    void WriteUntilStopped();
    // text may be taken.
    void TakeMessage(std::string& text);
    void MarkLost(bool tellSink);
    long long SendCommand(const std::string& method, const nlohmann::json& params, const std::string& session,
                          bool wantAnswer, AnswerHandler onAnswer);
    bool Queue(std::string message);
    bool WriteMessage(const std::string& message);
    void EndThread(HANDLE& thread, HANDLE done);

    HANDLE toChromium_ = INVALID_HANDLE_VALUE;     // overlapped, written by the writer alone
    HANDLE fromChromium_ = INVALID_HANDLE_VALUE;   // overlapped, read by the reader alone
    HANDLE writeDone_ = nullptr;                   // the event of the write in flight
    HANDLE reader_ = nullptr;
    HANDLE writer_ = nullptr;
    HANDLE stop_ = nullptr;          // set by Stop: both threads cancel their I/O and leave
    HANDLE readerDone_ = nullptr;    // set once the reader has left our code
    HANDLE writerDone_ = nullptr;    // the same for the writer
    HANDLE park_ = nullptr;          // never set: a finished thread waits on it for good
    HANDLE queued_ = nullptr;        // set when the writer has messages to write
    EventSink sink_;
    LostSink lostSink_;

    std::mutex queueLock_;
    std::deque<std::string> outgoing_;   // whole pipe messages, oldest first
    std::size_t outgoingBytes_ = 0;

    std::mutex answerLock_;
    std::condition_variable answered_;
    std::map<long long, nlohmann::json> answers_;   // id → whole answer, for waiting callers
    std::map<long long, bool> waiting_;
    std::map<long long, AnswerHandler> handlers_;
    long long nextId_ = 1;
    std::atomic<bool> opened_{false};
    std::atomic<bool> lost_{false};
    std::atomic<bool> lostTold_{false};
};

}  // namespace devtools
