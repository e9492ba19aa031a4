/*
 * Talks to the probe engine in another process through window messages. Commands go out as
 * WM_COPYDATA, and the answer comes back as a second WM_COPYDATA to a hidden window owned by the
 * asking thread. Sent commands overtake posted input, so SettleProbe posts a numbered barrier into
 * the queue and asks until the probe reports that number. The reply buffer and its flag are shared
 * by all calls, so one thread must do all the asking.
 */
#include "tests/program/support/probe_link.h"

#include "tests/support/main_window_search.h"
#include "tests/support/waiting.h"
#include "tests/support/window_text.h"

#include "engines/probe/probe_protocol.h"

#include <cstdlib>
#include <vector>

namespace {

const char kReplyClass[] = "PelitravionProbeReply";
constexpr DWORD kBarrierPollMs = 5;

// The probe answers into this window while the command's SendMessage
// waits, so the reply lands on the asking thread before the send returns.
std::string replyText;
bool replied = false;

LRESULT CALLBACK ReplyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data == nullptr || data->dwData != kProbeReplyTag)
            return FALSE;
        // The data is valid only while this message is handled, so it is copied; its length comes
        // from cbData and no terminating zero is needed.
        replyText.assign(static_cast<const char*>(data->lpData), data->cbData);
        replied = true;
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The window is made on first use and belongs to the thread that made it, which is the thread that
// receives the replies. If creation fails, the next call tries again.
HWND ReplyWindow()
{
    static HWND window = nullptr;
    if (window != nullptr)
        return window;
    WNDCLASSA replyClass = {};
    replyClass.lpfnWndProc = ReplyProcedure;
    replyClass.hInstance = GetModuleHandleA(nullptr);
    replyClass.lpszClassName = kReplyClass;
    RegisterClassA(&replyClass);
    // Hidden and top-level, like the probe's own window.
    window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kReplyClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, replyClass.hInstance, nullptr);
    return window;
}

// Brings both spellings of a folder to one form: "C:/Bin/App/" becomes "c:\bin\app". The empty
// check is there because the address of the first character is passed on.
std::string ComparableFolder(std::string folder)
{
    for (char& letter : folder) {
        if (letter == '/')
            letter = '\\';
    }
    if (!folder.empty())
        CharLowerBuffA(&folder[0], static_cast<DWORD>(folder.size()));
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

BOOL CALLBACK CollectProbeControl(HWND window, LPARAM lParam)
{
    if (ClassName(window) == kProbeControlClass)
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    // TRUE keeps EnumWindows going, so all top-level windows are looked at.
    return TRUE;
}

// Every probe's control window on the desktop.
std::vector<HWND> ProbeControls()
{
    std::vector<HWND> controls;
    EnumWindows(CollectProbeControl, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

}  // namespace

HWND FindProbeControl(DWORD processId)
{
    for (HWND control : ProbeControls()) {
        DWORD owner = 0;
        GetWindowThreadProcessId(control, &owner);
        if (owner == processId)
            return control;
    }
    return nullptr;
}

// The text of a control window is taken as the folder of its library.
HWND FindProbeControlInFolder(const std::string& folder)
{
    std::string wanted = ComparableFolder(folder);
    for (HWND control : ProbeControls()) {
        if (ComparableFolder(WindowText(control)) == wanted)
            return control;
    }
    return nullptr;
}

HWND MainWindowBesideProbe(HWND control)
{
    DWORD processId = 0;
    // GetWindowThreadProcessId returns 0 for a window that no longer exists.
    if (control == nullptr || GetWindowThreadProcessId(control, &processId) == 0)
        return nullptr;
    return FindVisibleMainWindow(processId);
}

bool AskProbe(HWND control, const std::string& command, std::string* reply, DWORD timeoutMs)
{
    HWND replyWindow = ReplyWindow();
    // Clearing both first keeps the answer to an earlier command from passing as the answer to
    // this one.
    replyText.clear();
    replied = false;
    COPYDATASTRUCT data = {};
    data.dwData = kProbeCommandTag;
    data.cbData = static_cast<DWORD>(command.size());
    data.lpData = const_cast<char*>(command.data());
    DWORD_PTR understood = 0;
    // SMTO_BLOCK must stay out of the flags: with it this thread could not take in the probe's
    // reply while it waits.
    LRESULT sent = SendMessageTimeoutA(control, WM_COPYDATA, reinterpret_cast<WPARAM>(replyWindow),
                                       reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, timeoutMs, &understood);
    // A send that returned is not enough, since the window may have handled the message without
    // replying. The caller's string is left untouched on failure.
    if (sent == 0 || !replied)
        return false;
    if (reply != nullptr)
        *reply = replyText;
    return true;
}

bool SettleProbe(HWND control, DWORD timeoutMs)
{
    static WPARAM lastBarrier = 0;
    // Barrier numbers keep rising over the life of the test program, so an old one is never taken
    // for the new.
    WPARAM barrier = ++lastBarrier;
    if (!PostMessageA(control, kProbeBarrierMessage, barrier, 0))
        return false;
    const std::string reached = "ok barrier=";
    bool passed = false;
    WaitUntil(
        [&] {
            std::string reply;
            // A probe that no longer answers ends the wait unpassed.
            if (!AskProbe(control, "barrier", &reply, timeoutMs))
                return true;
            // After posting barrier 3, "ok barrier=2" means the loop is still behind and polling
            // goes on, while 3 or more means that everything posted earlier has been taken from
            // the queue.
            passed = reply.compare(0, reached.size(), reached) == 0 &&
                     std::strtoul(reply.c_str() + reached.size(), nullptr, 10) >= barrier;
            return passed;
        },
        timeoutMs, kBarrierPollMs);
    return passed;
}
