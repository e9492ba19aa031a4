// Records what chosen windows of this thread are sent, and which windows of
// chosen classes are made, in the order it happens, so a test can compare
// it with a short table of what it expects. On a mismatch the failure lists
// both sequences side by side, numbered, the rows that differ marked.
//
//   MessageRecorder recorder;
//   recorder.Watch(ToolbarHandle, "toolbar", {WM_SIZE});
//   SendMessageA(window, WM_SIZE, SIZE_RESTORED, clientSize);
//   EXPECT_MESSAGES(recorder, {{"toolbar", WM_SIZE, SIZE_RESTORED, clientSize}});
//
// A window message hook (WH_CALLWNDPROC) sees every message sent to a
// window of the thread before its procedure does, and a CBT hook (WH_CBT)
// every window made or destroyed. Posted messages are not seen: the tests
// hand them to the loop's own step themselves.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class WindowEvent {
    Sent,                 // a message sent to a watched window
    Created,              // a window of a watched class made
    DestructionRefused,   // a watched window kept from being destroyed
};

struct RecordedMessage {
    WindowEvent event = WindowEvent::Sent;
    std::string window;   // the name the test gave the window or its class
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD style = 0;      // of a window made: the style asked for, before the control adds its own
    std::string data;     // what lParam pointed to, for a message whose data is copied
};

// A row of an expected table. A sent message's parameters are compared
// only where the row gives them, a made window's style likewise.
struct ExpectedMessage {
    ExpectedMessage(std::string window, UINT message);
    ExpectedMessage(std::string window, UINT message, WPARAM wParam);
    ExpectedMessage(std::string window, UINT message, WPARAM wParam, LPARAM lParam);

    WindowEvent event = WindowEvent::Sent;
    std::string window;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD style = 0;
    bool comparesWParam = false;
    bool comparesLParam = false;
    bool comparesStyle = false;
};

ExpectedMessage WindowCreated(std::string window);
ExpectedMessage WindowCreated(std::string window, DWORD style);
ExpectedMessage DestructionRefused(std::string window);

// Tells whether a message sent to a watched window is recorded.
using MessageFilter = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;
// How many bytes lParam points to for a message, from its parameters.
using DataSize = std::function<std::size_t(WPARAM wParam, LPARAM lParam)>;

// One recorder at a time, on the thread that made it.
class MessageRecorder {
public:
    // Hooks this thread; the destructor unhooks it.
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    bool hooked() const { return sentHook_ != nullptr && cbtHook_ != nullptr; }

    // From now on records the listed messages sent to window, or those that
    // keep lets through, under name.
    void Watch(HWND window, const std::string& name, const std::vector<UINT>& messages);
    void Watch(HWND window, const std::string& name, MessageFilter keep);
    // Records every window of the class made from now on (the name compared
    // without regard to case, as the system does), then the listed messages
    // sent to it, under name.
    void WatchClass(const std::string& className, const std::string& name, const std::vector<UINT>& messages = {});
    // Keeps a copy of the data lParam points to whenever message is
    // recorded: it lives only as long as the send.
    void CopyData(UINT message, DataSize size);
    // Keeps the watched window from being destroyed, and records each try.
    void RefuseDestruction(HWND window);

    const std::vector<RecordedMessage>& recorded() const { return recorded_; }
    void Clear() { recorded_.clear(); }

private:
    struct WatchedWindow {
        HWND window;
        std::string name;
        MessageFilter keep;
    };
    struct WatchedClass {
        std::string className;
        std::string name;
        std::vector<UINT> messages;
    };
    struct CopiedData {
        UINT message;
        DataSize size;
    };

    static LRESULT CALLBACK OnSentMessage(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK OnWindowEvent(int code, WPARAM wParam, LPARAM lParam);
    void NoteSent(const CWPSTRUCT& sent);
    void NoteCreated(HWND window, const CREATESTRUCTA& creation);
    // True when the destruction is refused.
    bool NoteDestroying(HWND window);
    const WatchedWindow* Watched(HWND window) const;

    static MessageRecorder* active_;
    HHOOK sentHook_ = nullptr;
    HHOOK cbtHook_ = nullptr;
    std::vector<WatchedWindow> windows_;
    std::vector<WatchedClass> classes_;
    std::vector<CopiedData> copies_;
    std::vector<HWND> refused_;
    std::vector<RecordedMessage> recorded_;
};

// The recorded rows of one window (by its name), or the windows made alone.
std::vector<RecordedMessage> RecordedFor(const std::vector<RecordedMessage>& recorded, const std::string& window);
std::vector<RecordedMessage> WindowsCreated(const std::vector<RecordedMessage>& recorded);

// A message's name for a failure report: "WM_SIZE", or its number.
std::string MessageName(UINT message);

::testing::AssertionResult MessagesMatch(const std::vector<RecordedMessage>& actual,
                                         const std::vector<ExpectedMessage>& expected);
::testing::AssertionResult MessagesMatch(const MessageRecorder& recorder, const std::vector<ExpectedMessage>& expected);
// For EXPECT_PRED_FORMAT2: the failure shows the two sequences, not the
// expressions that made them.
template <typename Recorded>
::testing::AssertionResult MessagesMatchFormat(const char*, const char*, const Recorded& actual,
                                               const std::vector<ExpectedMessage>& expected)
{
    return MessagesMatch(actual, expected);
}
// The recorded side is a recorder or a sequence taken from one.
#define EXPECT_MESSAGES(recorded, ...) \
    EXPECT_PRED_FORMAT2(MessagesMatchFormat, (recorded), std::vector<ExpectedMessage>(__VA_ARGS__))
