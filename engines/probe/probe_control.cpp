// The probe's control window: commands from a test arrive as WM_COPYDATA
// on the browser's own thread, so every notification fired from here
// reaches the browser as a real engine's would, while its loop dispatches.
#include "engines/probe/probe_internal.h"
#include "engines/probe/probe_protocol.h"

#include <cstdlib>
#include <vector>

namespace {

// Turns text commands received by a hidden window into calls of the handlers stored for a view,
// changes to the canned answers, or a snapshot. A command passes from ControlProcedure through
// OnCopyData to Carry, which picks the action, and the resulting text goes back through Reply
// before the sender's own SendMessage returns. Arm is the exception: it only queues a request,
// which FireArmedRequests fires later from inside a named entry point. The window handle, the last
// barrier number and the queue are file-wide state without locks. CreateControlWindow has to run
// on the browser's thread, since Windows calls a window's procedure on the thread that made it.
HWND controlWindow = nullptr;
// Never shown, never activated, on no task bar.
constexpr DWORD kHiddenExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
// Holds the number from the latest barrier message reached, and 0 until the first one arrives.
WPARAM lastBarrier = 0;

struct Command {
    std::string verb;
    std::string argument;   // the word after the verb
    std::string rest;       // everything after that word and its space
};

// Splits at the first two spaces only, so the rest keeps its own spaces: "title 3 Hello big world"
// gives "title", "3" and "Hello big world". Two spaces after the verb give an empty argument.
// Missing parts stay empty.
Command ParseCommand(const std::string& text)
{
    Command command;
    std::size_t verbEnd = text.find(' ');
    command.verb = text.substr(0, verbEnd);
    if (verbEnd == std::string::npos)
        return command;
    std::size_t argumentEnd = text.find(' ', verbEnd + 1);
    command.argument = text.substr(verbEnd + 1, argumentEnd == std::string::npos ? std::string::npos
                                                                                 : argumentEnd - verbEnd - 1);
    if (argumentEnd != std::string::npos)
        command.rest = text.substr(argumentEnd + 1);
    return command;
}

bool ReadViewNumber(const std::string& word, WebView* view)
{
    // strtoul stops at once on an empty word and would leave end on the terminating zero, so the
    // check below would accept it as view 0.
    if (word.empty())
        return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(word.c_str(), &end, 10);
    if (*end != '\0')
        return false;
    *view = static_cast<WebView>(value);
    return true;
}

// Passes the address of the text as an integer and copies nothing, so the string must outlive
// every use of the result.
EngineString AsEngineString(const std::string& text)
{
    return static_cast<EngineString>(reinterpret_cast<std::uintptr_t>(text.c_str()));
}

// The handlers may open or close views while they run: the view is looked
// up afresh for each step, and the texts handed over are the command's own
// copies, alive until the handler returns.
std::string FireTitle(WebView view, const std::string& title)
{
    ProbeView* found = FindView(view);
    if (found == nullptr || found->onTitle == nullptr)
        return "error view " + std::to_string(view) + " has no title handler";
    Log("fire title " + std::to_string(view) + " " + title);
    found->onTitle(view, found->titleParam, AsEngineString(title));
    return "ok";
}

std::string FireURL(WebView view, const std::string& url)
{
    ProbeView* found = FindView(view);
    if (found == nullptr || found->onURL == nullptr)
        return "error view " + std::to_string(view) + " has no address handler";
    // Stored before the handler runs because the handler receives only the view and its parameter,
    // not the address. One that asks for the view's address must already find the new one.
    found->url = url;
    Log("fire url " + std::to_string(view) + " " + url);
    found->onURL(view, found->urlParam);
    return "ok";
}

// The browser does not read the kind of navigation that asks for the window.
constexpr std::uint32_t kNewWindowNavigation = 0;

std::string FireNewWindow(WebView view, const std::string& url)
{
    ProbeView* found = FindView(view);
    if (found == nullptr || found->onCreateView == nullptr)
        return "error view " + std::to_string(view) + " has no new-window handler";
    Log("fire newwindow " + std::to_string(view) + " " + url);
    WebView answer = found->onCreateView(view, found->createViewParam, kNewWindowNavigation, AsEngineString(url));
    return "ok answer=" + std::to_string(answer);
}

// A new-window request to fire from inside the next call of an entry
// point, as a real engine may notify from inside any call.
struct ArmedRequest {
    std::string entryPoint;
    WebView view = 0;
    std::string url;
};
std::vector<ArmedRequest> armedRequests;

// Takes the entry point from the first word of the rest and the address from what follows: "arm 2
// wkeCanGoBack about:blank" queues about:blank for view 2. The view is not looked up until the
// request fires, so it need not exist yet.
std::string Arm(WebView view, const std::string& rest)
{
    std::size_t space = rest.find(' ');
    ArmedRequest request;
    request.entryPoint = rest.substr(0, space);
    request.view = view;
    request.url = space == std::string::npos ? std::string() : rest.substr(space + 1);
    if (request.entryPoint.empty())
        return "error no entry point to arm";
    Log("arm " + std::to_string(view) + " " + request.entryPoint + " " + request.url);
    armedRequests.push_back(request);
    return "ok";
}

std::string SetAnswer(const std::string& name, const std::string& value)
{
    // The comparison is exact, so a trailing space or a word such as "true" is refused and the old
    // answer stays.
    if (value != "0" && value != "1")
        return "error an answer is 0 or 1";
    WkeBool truth = value == "1" ? 1 : 0;
    if (name == "loadcomplete")
        probeAnswers.loadComplete = truth;
    else if (name == "cangoback")
        probeAnswers.canGoBack = truth;
    else if (name == "cangoforward")
        probeAnswers.canGoForward = truth;
    else
        return "error no answer named " + name;
    Log("answer " + name + " " + value);
    return "ok";
}

// Every reply starts with "ok" or "error", and OnCopyData derives the message result from that
// prefix, so a new command must keep to it.
std::string Carry(const std::string& text)
{
    Command command = ParseCommand(text);
    if (command.verb == "snapshot")
        return "ok\n" + DescribeBrowser();
    if (command.verb == "barrier")
        return "ok barrier=" + std::to_string(lastBarrier);
    if (command.verb == "answer")
        return SetAnswer(command.argument, command.rest);

    // The verbs handled above take no view number and must stay ahead of this check, which would
    // otherwise reject "snapshot" or "answer cangoback 1".
    WebView view = 0;
    if (!ReadViewNumber(command.argument, &view))
        return "error no view number in \"" + text + "\"";
    if (command.verb == "title")
        return FireTitle(view, command.rest);
    if (command.verb == "url")
        return FireURL(view, command.rest);
    if (command.verb == "newwindow")
        return FireNewWindow(view, command.rest);
    if (command.verb == "arm")
        return Arm(view, command.rest);
    return "error unknown command \"" + command.verb + "\"";
}

constexpr UINT kReplyTimeoutMs = 5000;

// Sends rather than posts, because WM_COPYDATA data is valid only while the call lasts. The wait
// ends after five seconds, or sooner if the receiver counts as hung, so a stuck test cannot hold
// the browser's thread forever.
void Reply(HWND sender, const std::string& reply)
{
    if (!IsWindow(sender))
        return;
    COPYDATASTRUCT data = {};
    data.dwData = kProbeReplyTag;
    // The length carries no terminating zero, so the receiver must go by cbData.
    data.cbData = static_cast<DWORD>(reply.size());
    data.lpData = const_cast<char*>(reply.data());
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(sender, WM_COPYDATA, reinterpret_cast<WPARAM>(controlWindow),
                        reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kReplyTimeoutMs, &ignored);
}

LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data)
{
    if (data == nullptr || data->dwData != kProbeCommandTag)
        return FALSE;
    // Copied by length, since the sender need not terminate the text and its memory is valid only
    // during this message.
    std::string text(static_cast<const char*>(data->lpData), data->cbData);
    std::string reply = Carry(text);
    Reply(sender, reply);
    return reply.compare(0, 2, "ok") == 0;
}

LRESULT CALLBACK ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case kProbeBarrierMessage:
        lastBarrier = wParam;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Fires at most one request per call, the oldest armed for this entry point. Two armed for the
// same one therefore go out on two successive calls, and requests for other entry points keep
// their place.
void FireArmedRequests(const char* entryPoint)
{
    for (std::size_t index = 0; index < armedRequests.size(); ++index) {
        if (armedRequests[index].entryPoint != entryPoint)
            continue;
        // Copied and erased before firing, because the handler may call the same entry point
        // again. A request still queued would then fire repeatedly, and a reference into the
        // vector could dangle if the queue changed.
        ArmedRequest request = armedRequests[index];
        armedRequests.erase(armedRequests.begin() + static_cast<std::ptrdiff_t>(index));
        Log("fired from " + request.entryPoint + ": " + FireNewWindow(request.view, request.url));
        return;
    }
}

void CreateControlWindow()
{
    if (controlWindow != nullptr)
        return;
    WNDCLASSA controlClass = {};
    controlClass.lpfnWndProc = ControlProcedure;
    controlClass.hInstance = probeModule;
    controlClass.lpszClassName = kProbeControlClass;
    RegisterClassA(&controlClass);
    std::string folder = FolderOf(probeModule);
    controlWindow = CreateWindowExA(kHiddenExStyle, kProbeControlClass, folder.c_str(), WS_POPUP, 0, 0, 0, 0,
                                    nullptr, nullptr, probeModule, nullptr);
    if (controlWindow == nullptr)
        Log("control window not made: error " + std::to_string(GetLastError()));
}

void DestroyControlWindow()
{
    // The window may already be gone, so its handle is checked first. It must be destroyed before
    // the class is unregistered, which fails while a window of that class exists, and the class
    // points at a procedure inside this library.
    if (controlWindow != nullptr && IsWindow(controlWindow))
        DestroyWindow(controlWindow);
    controlWindow = nullptr;
    UnregisterClassA(kProbeControlClass, probeModule);
}
