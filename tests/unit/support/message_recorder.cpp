/*
 * Hooks the current thread, turns what the hooks see into rows and compares those rows with a
 * table of expected ones. The hook procedures are static and reach the recorder through active_,
 * so one recorder works at a time. A sent message is kept when its window is on the watch list and
 * the filter accepts it; making a window of a watched class adds a row and puts that window on the
 * list. Watch, WatchClass, CopyData and RefuseDestruction affect only what happens after them, so
 * a test calls them before the action it checks.
 */
#include "tests/unit/support/message_recorder.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <utility>

MessageRecorder* MessageRecorder::active_ = nullptr;

namespace {

constexpr int kColumnWidth = 48;

// Messages from WM_USER up mean different things to different control classes, and the table goes
// by number alone, so read a TB_ name together with the window's.
struct NamedMessage {
    UINT message;
    const char* name;
};

// The messages the tests watch, and those that come with them.
const NamedMessage kMessageNames[] = {
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_SETFONT, "WM_SETFONT"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_NOTIFY, "WM_NOTIFY"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_HSCROLL, "WM_HSCROLL"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {TB_BUTTONSTRUCTSIZE, "TB_BUTTONSTRUCTSIZE"},
    {TB_SETBITMAPSIZE, "TB_SETBITMAPSIZE"},
    {TB_SETIMAGELIST, "TB_SETIMAGELIST"},
    {TB_ADDBUTTONSA, "TB_ADDBUTTONSA"},
    {TB_ADDSTRINGA, "TB_ADDSTRINGA"},
    {TB_AUTOSIZE, "TB_AUTOSIZE"},
    {TCM_INSERTITEMA, "TCM_INSERTITEMA"},
    {TCM_SETCURSEL, "TCM_SETCURSEL"},
    {TCM_SETITEMSIZE, "TCM_SETITEMSIZE"},
    {TCM_SETPADDING, "TCM_SETPADDING"},
};

std::string Hex(std::uintptr_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

std::string ClassOf(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A null row means this sequence has run out and shows as "-". A WM_SIZE that makes the client
// area 640 by 480 reads "toolbar: WM_SIZE(0x0, 0x1e00280)", with the height 0x1e0 in the high word
// and the width 0x280 in the low one.
std::string Describe(const RecordedMessage* row)
{
    if (row == nullptr)
        return "-";
    switch (row->event) {
    case WindowEvent::Created:
        return row->window + ": made, style " + Hex(row->style);
    case WindowEvent::DestructionRefused:
        return row->window + ": destruction refused";
    case WindowEvent::Sent:
        break;
    }
    std::string text = row->window + ": " + MessageName(row->message) + "(" + Hex(row->wParam) + ", " +
                       Hex(static_cast<std::uintptr_t>(row->lParam)) + ")";
    if (!row->data.empty())
        text += " + " + std::to_string(row->data.size()) + " bytes";
    return text;
}

std::string Describe(const ExpectedMessage* row)
{
    if (row == nullptr)
        return "-";
    switch (row->event) {
    case WindowEvent::Created:
        return row->window + ": made" + (row->comparesStyle ? ", style " + Hex(row->style) : std::string());
    case WindowEvent::DestructionRefused:
        return row->window + ": destruction refused";
    case WindowEvent::Sent:
        break;
    }
    return row->window + ": " + MessageName(row->message) + "(" +
           (row->comparesWParam ? Hex(row->wParam) : std::string("any")) + ", " +
           (row->comparesLParam ? Hex(static_cast<std::uintptr_t>(row->lParam)) : std::string("any")) + ")";
}

// Copied data is not compared, so a test that cares about it looks at the recorded row itself.
bool Matches(const ExpectedMessage& expected, const RecordedMessage& actual)
{
    if (expected.event != actual.event || expected.window != actual.window)
        return false;
    switch (expected.event) {
    case WindowEvent::Created:
        return !expected.comparesStyle || expected.style == actual.style;
    case WindowEvent::DestructionRefused:
        return true;
    case WindowEvent::Sent:
        break;
    }
    return expected.message == actual.message && (!expected.comparesWParam || expected.wParam == actual.wParam) &&
           (!expected.comparesLParam || expected.lParam == actual.lParam);
}

}  // namespace

ExpectedMessage::ExpectedMessage(std::string windowName, UINT sentMessage)
    : window(std::move(windowName)), message(sentMessage)
{
}

// The flag, not the value, says that a parameter counts: {"toolbar", WM_SIZE, 0} accepts only
// wParam 0, while {"toolbar", WM_SIZE} accepts any.
ExpectedMessage::ExpectedMessage(std::string windowName, UINT sentMessage, WPARAM sentWParam)
    : window(std::move(windowName)), message(sentMessage), wParam(sentWParam), comparesWParam(true)
{
}

ExpectedMessage::ExpectedMessage(std::string windowName, UINT sentMessage, WPARAM sentWParam, LPARAM sentLParam)
    : window(std::move(windowName)), message(sentMessage), wParam(sentWParam), lParam(sentLParam),
      comparesWParam(true), comparesLParam(true)
{
}

ExpectedMessage WindowCreated(std::string window)
{
    ExpectedMessage row(std::move(window), 0);
    row.event = WindowEvent::Created;
    return row;
}

ExpectedMessage WindowCreated(std::string window, DWORD style)
{
    ExpectedMessage row = WindowCreated(std::move(window));
    row.style = style;
    row.comparesStyle = true;
    return row;
}

ExpectedMessage DestructionRefused(std::string window)
{
    ExpectedMessage row(std::move(window), 0);
    row.event = WindowEvent::DestructionRefused;
    return row;
}

MessageRecorder::MessageRecorder()
{
    // A second recorder would take over active_ and leave the first without events. It stays
    // without hooks instead, so its hooked() is false and its list stays empty.
    if (active_ != nullptr) {
        ADD_FAILURE() << "a message recorder is already recording on this thread";
        return;
    }
    // Set before the hooks go in, as a hook procedure has no other way to its recorder.
    active_ = this;
    // No module handle is needed for a procedure in the program itself when the hook is limited to
    // one of its own threads. A hook that fails to install leaves null here, which hooked()
    // reports.
    sentHook_ = SetWindowsHookExA(WH_CALLWNDPROC, OnSentMessage, nullptr, GetCurrentThreadId());
    cbtHook_ = SetWindowsHookExA(WH_CBT, OnWindowEvent, nullptr, GetCurrentThreadId());
}

MessageRecorder::~MessageRecorder()
{
    if (cbtHook_ != nullptr)
        UnhookWindowsHookEx(cbtHook_);
    if (sentHook_ != nullptr)
        UnhookWindowsHookEx(sentHook_);
    // A recorder turned away by the constructor must not clear the pointer of the one still
    // recording.
    if (active_ == this)
        active_ = nullptr;
}

void MessageRecorder::Watch(HWND window, const std::string& name, const std::vector<UINT>& messages)
{
    // The lambda holds its own copy of the list, as the caller's may be a temporary. An empty list
    // lets nothing through.
    Watch(window, name, [messages](UINT message, WPARAM, LPARAM) {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    });
}

void MessageRecorder::Watch(HWND window, const std::string& name, MessageFilter keep)
{
    windows_.push_back({window, name, std::move(keep)});
}

void MessageRecorder::WatchClass(const std::string& className, const std::string& name,
                                 const std::vector<UINT>& messages)
{
    classes_.push_back({className, name, messages});
}

void MessageRecorder::CopyData(UINT message, DataSize size)
{
    copies_.push_back({message, std::move(size)});
}

void MessageRecorder::RefuseDestruction(HWND window)
{
    refused_.push_back(window);
}

LRESULT CALLBACK MessageRecorder::OnSentMessage(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && active_ != nullptr && lParam != 0)
        active_->NoteSent(*reinterpret_cast<const CWPSTRUCT*>(lParam));
    // Passed on whether or not a row was made, so other hooks on the thread keep working. The
    // system ignores the first argument.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MessageRecorder::OnWindowEvent(int code, WPARAM wParam, LPARAM lParam)
{
    if (active_ != nullptr) {
        HWND window = reinterpret_cast<HWND>(wParam);
        // The hook runs once the window has its handle but before WM_NCCREATE, so a window put on
        // the watch list here can have even its first messages recorded.
        if (code == HCBT_CREATEWND && lParam != 0) {
            const CBT_CREATEWNDA* creation = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
            if (creation->lpcs != nullptr)
                active_->NoteCreated(window, *creation->lpcs);
        } else if (code == HCBT_DESTROYWND && active_->NoteDestroying(window)) {
            // Non-zero tells the system to leave the window alone. NoteDestroying is asked only
            // for HCBT_DESTROYWND, since it also ends the watch.
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The first entry for a handle wins, so watching a window again changes neither its name nor its
// filter. The pointer is good only until windows_ next grows or shrinks.
const MessageRecorder::WatchedWindow* MessageRecorder::Watched(HWND window) const
{
    for (const WatchedWindow& watched : windows_) {
        if (watched.window == window)
            return &watched;
    }
    return nullptr;
}

void MessageRecorder::NoteSent(const CWPSTRUCT& sent)
{
    const WatchedWindow* watched = Watched(sent.hwnd);
    if (watched == nullptr || !watched->keep || !watched->keep(sent.message, sent.wParam, sent.lParam))
        return;
    RecordedMessage row;
    row.window = watched->name;
    row.message = sent.message;
    row.wParam = sent.wParam;
    row.lParam = sent.lParam;
    for (const CopiedData& copy : copies_) {
        if (copy.message != sent.message || sent.lParam == 0)
            continue;
        // The size is asked for during the send, while the data still exists. The length ends the
        // copy, not a terminator, so zero bytes inside are kept. If a message was registered
        // twice, the later copy stays.
        const std::size_t size = copy.size(sent.wParam, sent.lParam);
        row.data.assign(reinterpret_cast<const char*>(sent.lParam), size);
    }
    recorded_.push_back(std::move(row));
}

void MessageRecorder::NoteCreated(HWND window, const CREATESTRUCTA& creation)
{
    // The class as the system knows it: it may have been asked for by atom.
    const std::string className = ClassOf(window);
    for (const WatchedClass& watched : classes_) {
        if (lstrcmpiA(watched.className.c_str(), className.c_str()) != 0)
            continue;
        RecordedMessage row;
        row.event = WindowEvent::Created;
        row.window = watched.name;
        row.style = static_cast<DWORD>(creation.style);
        recorded_.push_back(std::move(row));
        // The new window goes by the name given to its class, so two windows of one class share it
        // in the rows. Only the first matching class entry is used.
        Watch(window, watched.name, watched.messages);
        return;
    }
}

// A refused window stays on the watch list, so later messages and further tries are still
// recorded. One that is not watched is named by its handle.
bool MessageRecorder::NoteDestroying(HWND window)
{
    const WatchedWindow* watched = Watched(window);
    if (std::find(refused_.begin(), refused_.end(), window) != refused_.end()) {
        RecordedMessage row;
        row.event = WindowEvent::DestructionRefused;
        row.window = watched != nullptr ? watched->name : Hex(reinterpret_cast<std::uintptr_t>(window));
        recorded_.push_back(std::move(row));
        return true;
    }
    // Gone: its handle may soon name another window.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [window](const WatchedWindow& each) { return each.window == window; }),
                   windows_.end());
    // The watch has ended before the system sends WM_DESTROY, so that message is not among the
    // rows of a window destroyed this way.
    return false;
}

std::vector<RecordedMessage> RecordedFor(const std::vector<RecordedMessage>& recorded, const std::string& window)
{
    std::vector<RecordedMessage> rows;
    for (const RecordedMessage& row : recorded) {
        if (row.window == window)
            rows.push_back(row);
    }
    return rows;
}

std::vector<RecordedMessage> WindowsCreated(const std::vector<RecordedMessage>& recorded)
{
    std::vector<RecordedMessage> rows;
    for (const RecordedMessage& row : recorded) {
        if (row.event == WindowEvent::Created)
            rows.push_back(row);
    }
    return rows;
}

std::string MessageName(UINT message)
{
    for (const NamedMessage& named : kMessageNames) {
        if (named.message == message)
            return named.name;
    }
    return "message " + Hex(message);
}

::testing::AssertionResult MessagesMatch(const std::vector<RecordedMessage>& actual,
                                         const std::vector<ExpectedMessage>& expected)
{
    bool same = actual.size() == expected.size();
    for (std::size_t row = 0; same && row < actual.size(); ++row)
        same = Matches(expected[row], actual[row]);
    if (same)
        return ::testing::AssertionSuccess();
    std::ostringstream report;
    report << "window messages differ (expected | actual):\n";
    // Runs to the end of the longer sequence: with 3 rows expected and 2 seen, row 3 shows "-" on
    // the right and is marked.
    const std::size_t rows = std::max(actual.size(), expected.size());
    for (std::size_t row = 0; row < rows; ++row) {
        const ExpectedMessage* wanted = row < expected.size() ? &expected[row] : nullptr;
        const RecordedMessage* seen = row < actual.size() ? &actual[row] : nullptr;
        const bool rowMatches = wanted && seen && Matches(*wanted, *seen);
        // std::left would last into the next row and shift its number, so std::right is set again
        // after the padded column.
        report << (rowMatches ? "  " : "* ") << std::setw(3) << row + 1 << "  " << std::left
               << std::setw(kColumnWidth) << Describe(wanted) << std::right << " | " << Describe(seen) << '\n';
    }
    return ::testing::AssertionFailure() << report.str();
}

::testing::AssertionResult MessagesMatch(const MessageRecorder& recorder, const std::vector<ExpectedMessage>& expected)
{
    return MessagesMatch(recorder.recorded(), expected);
}
