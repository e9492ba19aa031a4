/*
 * Starts a program, waits for its maximised window, works its tab controls from outside and shuts
 * it down. A BenchProcess from StartProgram carries the process handles; WaitForShownMainWindow
 * polls with them, and CloseAndWait closes them, so it comes last. Window searches run through
 * enumeration callbacks that get their state by pointer in the LPARAM. Everything asked of the
 * other process goes through window messages, posted or sent with a time limit.
 */
#include "bench/bench_process.h"

#include <commctrl.h>

#include <algorithm>

namespace {

constexpr int kTabControlID = 1003;

struct WindowSearch {
    DWORD processId;
    WindowTest accept;
    HWND found;
};

// TRUE goes on to the next window, FALSE ends the enumeration, so the first match is kept.
BOOL CALLBACK ConsiderWindow(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window) || !IsZoomed(window))
        return TRUE;
    if (search->accept && !search->accept(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

std::string FolderOf(const std::string& path)
{
    // "C:\b\p.exe" gives "C:\b"; a bare "p.exe" gives ".", the current folder.
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

double NowMs()
{
    // Asked once: the frequency stays fixed while the system runs.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

BenchProcess StartProgram(const std::string& program)
{
    BenchProcess process;
    // The program's trace lines would only slow it down on a terminal.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // The handle must be inheritable, or the child could not use it as its standard streams.
    HANDLE discard = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = discard;
    startup.hStdOutput = discard;
    startup.hStdError = discard;
    // The quotes keep a path with spaces in one argument.
    std::string commandLine = "\"" + program + "\"";
    std::string folder = FolderOf(program);
    process.started = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                     folder.c_str(), &startup, &process.info) != 0;
    // The child has its own inherited copy, so ours can go whether or not the start succeeded.
    if (discard != INVALID_HANDLE_VALUE)
        CloseHandle(discard);
    return process;
}

HWND FindShownMainWindow(DWORD processId, WindowTest accept)
{
    WindowSearch search = {processId, accept, nullptr};
    EnumWindows(ConsiderWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool MainWindowLaidOut(HWND window)
{
    HWND tabControl = GetDlgItem(window, kTabControlID);
    RECT area = {};
    return tabControl != nullptr && IsWindowVisible(tabControl) && GetWindowRect(tabControl, &area) &&
           area.right > area.left && area.bottom > area.top;
}

HWND WaitForShownMainWindow(const BenchProcess& process, WindowTest accept, DWORD deadlineMs)
{
    const double deadline = NowMs() + deadlineMs;
    while (NowMs() < deadline) {
        if (HWND window = FindShownMainWindow(process.info.dwProcessId, accept))
            return window;
        // This wait is also the pause between two polls.
        if (WaitForSingleObject(process.info.hProcess, 1) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

bool CloseAndWait(BenchProcess& process, HWND mainWindow, DWORD deadlineMs)
{
    if (!process.started)
        return false;
    // Without a window nothing is posted: the process must end by itself within the deadline or is
    // terminated.
    if (mainWindow)
        PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(process.info.hProcess, deadlineMs) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process.info.hProcess, 1);
        // TerminateProcess returns before the process is gone, hence the second wait.
        WaitForSingleObject(process.info.hProcess, deadlineMs);
    }
    CloseHandle(process.info.hThread);
    CloseHandle(process.info.hProcess);
    // A second call now returns false at once instead of using closed handles.
    process.started = false;
    return ended;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    // 4, 1, 3, 2 sorts to 1, 2, 3, 4; middle is 2, giving (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

namespace {

BOOL CALLBACK CollectCloseButton(HWND window, LPARAM context)
{
    // Longer names and captions are cut to fit and still match neither "Button" nor "X".
    char className[16] = {};
    char text[8] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, text, sizeof text);
    if (lstrcmpiA(className, "Button") == 0 && lstrcmpA(text, "X") == 0)
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

}  // namespace

LRESULT TabItemCount(HWND tabControl)
{
    DWORD_PTR count = 0;
    // A browser busy with hundreds of tabs may take seconds to answer.
    if (!SendMessageTimeoutA(tabControl, TCM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count))
        return -1;
    return static_cast<LRESULT>(count);
}

std::vector<HWND> CloseButtonsOf(HWND tabControl)
{
    std::vector<HWND> buttons;
    EnumChildWindows(tabControl, CollectCloseButton, reinterpret_cast<LPARAM>(&buttons));
    return buttons;
}

void PressButtons(const std::vector<HWND>& buttons)
{
    const LPARAM inside = MAKELPARAM(5, 5);
    for (HWND button : buttons) {
        // Posted, not sent: the browser closes a tab in its message loop, which sent messages
        // bypass. The call returns before any tab has closed.
        PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, inside);
        PostMessageA(button, WM_LBUTTONUP, 0, inside);
    }
}
