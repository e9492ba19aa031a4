#include "engines/devtools/devtools_client.h"

#include "engines/devtools/pipe_messages.h"

#include <vector>

namespace devtools {

namespace {

constexpr std::size_t kReadChunk = 1024 * 1024;
// Chromium takes commands off its pipe as they come; one that has taken
// none of a write for this long is not going to.
constexpr DWORD kWriteDeadlineMs = 5000;

}  // namespace

bool DevToolsClient::Open(HANDLE commands, HANDLE answers)
{
    toChromium_ = commands;
    fromChromium_ = answers;
    writeDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Made here, not with the reader: Stop also cuts short a write in flight.
    readerStop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (toChromium_ == INVALID_HANDLE_VALUE || fromChromium_ == INVALID_HANDLE_VALUE || writeDone_ == nullptr ||
        readerStop_ == nullptr) {
        Stop();
        return false;
    }
    return true;
}

void DevToolsClient::Start(EventSink sink)
{
    sink_ = std::move(sink);
    readerDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    readerPark_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    reader_ = CreateThread(nullptr, 0, ReaderMain, this, 0, nullptr);
    if (reader_ == nullptr)
        MarkLost();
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
    PipeMessageSplitter splitter;
    std::vector<std::string> messages;
    std::vector<char> chunk(kReadChunk);
    OVERLAPPED read = {};
    read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    while (read.hEvent != nullptr && WaitForSingleObject(readerStop_, 0) == WAIT_TIMEOUT) {
        ResetEvent(read.hEvent);
        // The end of Chromium's pipe (it has ended, or was killed) fails the
        // read at once; a read waits for data otherwise, or for Stop.
        if (!ReadFile(fromChromium_, chunk.data(), static_cast<DWORD>(chunk.size()), nullptr, &read)) {
            if (GetLastError() != ERROR_IO_PENDING)
                break;
            HANDLE waits[2] = {read.hEvent, readerStop_};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
                CancelIoEx(fromChromium_, &read);
        }
        DWORD count = 0;
        if (!GetOverlappedResult(fromChromium_, &read, &count, TRUE) || count == 0)
            break;
        splitter.Feed(chunk.data(), count, messages);
        for (std::string& text : messages) {
            nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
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
        }
        messages.clear();
    }
    if (read.hEvent != nullptr)
        CloseHandle(read.hEvent);
    MarkLost();
}

void DevToolsClient::MarkLost()
{
    std::lock_guard<std::mutex> hold(answerLock_);
    lost_ = true;
    answered_.notify_all();
}

void DevToolsClient::Stop()
{
    // Ends the reader's read and any write in flight (the reader's frame
    // acknowledgements among them) at once.
    if (readerStop_ != nullptr)
        SetEvent(readerStop_);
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
    MarkLost();
    // Chromium reads the end of its commands first and ends by itself.
    std::lock_guard<std::mutex> hold(sendLock_);
    for (HANDLE* end : {&toChromium_, &fromChromium_}) {
        if (*end != INVALID_HANDLE_VALUE)
            CloseHandle(*end);
        *end = INVALID_HANDLE_VALUE;
    }
    for (HANDLE* event : {&writeDone_, &readerStop_, &readerDone_, &readerPark_}) {
        if (*event != nullptr)
            CloseHandle(*event);
        *event = nullptr;
    }
}

bool DevToolsClient::SendText(const std::string& json)
{
    const std::string message = PipeMessage(json);
    std::lock_guard<std::mutex> hold(sendLock_);
    // Our end of Chromium's commands may also read, so a write after
    // Chromium has gone still succeeds: only the reader sees the loss.
    if (toChromium_ == INVALID_HANDLE_VALUE || lost_)
        return false;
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
            HANDLE waits[2] = {writeDone_, readerStop_};
            if (WaitForMultipleObjects(2, waits, FALSE, kWriteDeadlineMs) != WAIT_OBJECT_0)
                CancelIoEx(toChromium_, &write);
        }
        if (!GetOverlappedResult(toChromium_, &write, &count, TRUE) || count == 0) {
            MarkLost();
            return false;
        }
        sent += count;
    }
    return true;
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
    if (!SendText(command.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) {
        std::lock_guard<std::mutex> hold(answerLock_);
        waiting_.erase(id);
        return 0;
    }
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
