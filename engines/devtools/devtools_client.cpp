#include "engines/devtools/devtools_client.h"

#include "engines/devtools/frame_message.h"
#include "engines/devtools/json_repair.h"
#include "engines/devtools/pipe_messages.h"

#include <vector>

namespace devtools {

namespace {

constexpr std::size_t kReadChunk = 1024 * 1024;
// Commands wait for the writer while Chromium takes none (it is stopped or
// hung); past this much the connection is given up.
constexpr std::size_t kOutgoingLimit = 64 * 1024 * 1024;
constexpr DWORD kThreadEndMs = 2000;

void CloseEvent(HANDLE& event)
{
    if (event != nullptr)
        CloseHandle(event);
    event = nullptr;
}

}  // namespace

bool DevToolsClient::Open(HANDLE commands, HANDLE answers)
{
    toChromium_ = commands;
    fromChromium_ = answers;
    writeDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Made here, not with the threads: Stop also cuts short a write in flight.
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    queued_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    lost_ = false;
    lostTold_ = false;
    if (toChromium_ == INVALID_HANDLE_VALUE || fromChromium_ == INVALID_HANDLE_VALUE || writeDone_ == nullptr ||
        stop_ == nullptr || queued_ == nullptr) {
        Stop();
        return false;
    }
    opened_ = true;
    return true;
}

void DevToolsClient::Start(EventSink sink, LostSink lost)
{
    sink_ = std::move(sink);
    lostSink_ = std::move(lost);
    readerDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    writerDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    park_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    reader_ = CreateThread(nullptr, 0, ReaderMain, this, 0, nullptr);
    writer_ = CreateThread(nullptr, 0, WriterMain, this, 0, nullptr);
    if (reader_ == nullptr || writer_ == nullptr)
        MarkLost(true);
}

// The library may be on its way out of the process when a thread is done:
// it signals that it is and parks inside the system, never to return into
// our code.
DWORD WINAPI DevToolsClient::ReaderMain(void* self)
{
    auto* client = static_cast<DevToolsClient*>(self);
    client->ReadUntilClosed();
    SignalObjectAndWait(client->readerDone_, client->park_, INFINITE, FALSE);
    return 0;
}

DWORD WINAPI DevToolsClient::WriterMain(void* self)
{
    auto* client = static_cast<DevToolsClient*>(self);
    client->WriteUntilStopped();
    SignalObjectAndWait(client->writerDone_, client->park_, INFINITE, FALSE);
    return 0;
}

void DevToolsClient::ReadUntilClosed()
{
    PipeMessageSplitter splitter;
    std::vector<std::string> messages;
    std::vector<char> chunk(kReadChunk);
    OVERLAPPED read = {};
    read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    while (read.hEvent != nullptr && WaitForSingleObject(stop_, 0) == WAIT_TIMEOUT) {
        ResetEvent(read.hEvent);
        // The end of Chromium's pipe (it has ended, or was killed) fails the
        // read at once; a read waits for data otherwise, or for Stop.
        if (!ReadFile(fromChromium_, chunk.data(), static_cast<DWORD>(chunk.size()), nullptr, &read)) {
            if (GetLastError() != ERROR_IO_PENDING)
                break;
            HANDLE waits[2] = {read.hEvent, stop_};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
                CancelIoEx(fromChromium_, &read);
        }
        DWORD count = 0;
        if (!GetOverlappedResult(fromChromium_, &read, &count, TRUE) || count == 0)
            break;
        splitter.Feed(chunk.data(), count, messages);
        for (std::string& text : messages)
            TakeMessage(text);
        messages.clear();
    }
    if (read.hEvent != nullptr)
        CloseHandle(read.hEvent);
    MarkLost(true);
}

// A page's ill-formed text would make the whole message unreadable: such a
// message is read again once its text is mended.
void DevToolsClient::TakeMessage(std::string& text)
{
    nlohmann::json message;
    if (!ReadFrameMessage(text, message))
        message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded())
        message = nlohmann::json::parse(WellFormedJson(text), nullptr, false);
    if (message.is_discarded())
        return;
    auto id = message.find("id");
    if (id == message.end() || !id->is_number_integer()) {
        if (sink_)
            sink_(message);
        return;
    }
    AnswerHandler handler;
    {
        std::lock_guard<std::mutex> hold(answerLock_);
        long long number = id->get<long long>();
        auto found = handlers_.find(number);
        if (found != handlers_.end()) {
            handler = std::move(found->second);
            handlers_.erase(found);
        } else if (waiting_.count(number)) {
            answers_[number] = std::move(message);
            answered_.notify_all();
            return;
        }
    }
    if (handler)
        handler(message);
}

void DevToolsClient::WriteUntilStopped()
{
    for (;;) {
        HANDLE waits[2] = {queued_, stop_};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
            return;
        for (;;) {
            std::string message;
            {
                std::lock_guard<std::mutex> hold(queueLock_);
                if (outgoing_.empty())
                    break;
                message = std::move(outgoing_.front());
                outgoing_.pop_front();
                outgoingBytes_ -= message.size();
            }
            if (!WriteMessage(message)) {
                MarkLost(true);
                return;
            }
        }
        // Chromium has stopped taking commands for so long that they piled up.
        if (lost_) {
            MarkLost(true);
            return;
        }
    }
}

// Our end of Chromium's commands may also read, so a write after Chromium
// has gone may still succeed: only the reader sees the loss then.
bool DevToolsClient::WriteMessage(const std::string& message)
{
    std::size_t sent = 0;
    while (sent < message.size()) {
        OVERLAPPED write = {};
        write.hEvent = writeDone_;
        ResetEvent(writeDone_);
        DWORD count = 0;
        if (!WriteFile(toChromium_, message.data() + sent, static_cast<DWORD>(message.size() - sent), nullptr,
                       &write)) {
            if (GetLastError() != ERROR_IO_PENDING)
                return false;
            // A stopped Chromium takes nothing until it goes on: the write
            // waits for it, or for Stop.
            HANDLE waits[2] = {writeDone_, stop_};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
                CancelIoEx(toChromium_, &write);
        }
        if (!GetOverlappedResult(toChromium_, &write, &count, TRUE) || count == 0)
            return false;
        sent += count;
    }
    return true;
}

void DevToolsClient::MarkLost(bool tellSink)
{
    std::map<long long, AnswerHandler> dropped;
    {
        std::lock_guard<std::mutex> hold(answerLock_);
        lost_ = true;
        dropped.swap(handlers_);
        answered_.notify_all();
    }
    if (tellSink && !lostTold_.exchange(true) && lostSink_)
        lostSink_();
}

void DevToolsClient::EndThread(HANDLE& thread, HANDLE done)
{
    if (thread == nullptr)
        return;
    // A parked thread holds no lock, so ending it is safe; one still in our
    // code after the deadline is ended all the same, the library is going.
    if (done != nullptr)
        WaitForSingleObject(done, kThreadEndMs);
    TerminateThread(thread, 0);
    WaitForSingleObject(thread, 1000);
    CloseHandle(thread);
    thread = nullptr;
}

void DevToolsClient::Stop()
{
    // Nothing more is queued from here, by any thread.
    {
        std::lock_guard<std::mutex> hold(queueLock_);
        opened_ = false;
    }
    // Whatever ends now ends because we asked: nobody is told of a loss.
    lostTold_ = true;
    // Ends the reader's read and any write in flight at once.
    if (stop_ != nullptr)
        SetEvent(stop_);
    EndThread(reader_, readerDone_);
    EndThread(writer_, writerDone_);
    MarkLost(false);
    // Chromium reads the end of its commands first and ends by itself.
    for (HANDLE* end : {&toChromium_, &fromChromium_}) {
        if (*end != INVALID_HANDLE_VALUE)
            CloseHandle(*end);
        *end = INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> hold(queueLock_);
    for (HANDLE* event : {&writeDone_, &stop_, &queued_, &readerDone_, &writerDone_, &park_})
        CloseEvent(*event);
    outgoing_.clear();
    outgoingBytes_ = 0;
}

bool DevToolsClient::Queue(std::string message)
{
    std::lock_guard<std::mutex> hold(queueLock_);
    if (!opened_ || lost_ || queued_ == nullptr)
        return false;
    if (outgoingBytes_ + message.size() > kOutgoingLimit) {
        // Told from the writer's thread: the caller may hold locks the lost
        // sink takes.
        lost_ = true;
        SetEvent(queued_);
        return false;
    }
    outgoingBytes_ += message.size();
    outgoing_.push_back(std::move(message));
    SetEvent(queued_);
    return true;
}

long long DevToolsClient::SendCommand(const std::string& method, const nlohmann::json& params,
                                      const std::string& session, bool wantAnswer, AnswerHandler onAnswer)
{
    long long id;
    {
        std::lock_guard<std::mutex> hold(answerLock_);
        if (lost_)
            return 0;
        id = nextId_++;
        if (wantAnswer)
            waiting_[id] = true;
        if (onAnswer)
            handlers_[id] = std::move(onAnswer);
    }
    nlohmann::json command = {{"id", id}, {"method", method}, {"params", params}};
    if (!session.empty())
        command["sessionId"] = session;
    if (!Queue(PipeMessage(command.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))) {
        std::lock_guard<std::mutex> hold(answerLock_);
        waiting_.erase(id);
        handlers_.erase(id);
        return 0;
    }
    return id;
}

nlohmann::json DevToolsClient::Call(const std::string& method, const nlohmann::json& params,
                                    const std::string& session, DWORD timeoutMs)
{
    long long id = SendCommand(method, params, session, true, nullptr);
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
    SendCommand(method, params, session, false, nullptr);
}

void DevToolsClient::Send(const std::string& method, const nlohmann::json& params, const std::string& session,
                          AnswerHandler onAnswer)
{
    SendCommand(method, params, session, false, std::move(onAnswer));
}

}  // namespace devtools
