/*
 * Runs the browser as a process of its own for a test and works on it from outside. Start launches
 * it with a changed environment and a pipe as its standard output; a reader thread gathers that
 * output while the test sends messages to the main window Start found. The gathered text is shared
 * between the two threads under one critical section. Ending has a fixed order: the process first,
 * then Finish, because the reader only stops when the pipe closes. The free functions read pixels,
 * child windows and the clipboard.
 */
#include "tests/engine/support/browser_run.h"

#include "tests/support/waiting.h"
#include "tests/support/main_window_search.h"
#include "ui/support/guards.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace {

constexpr DWORD kWindowDeadlineMs = 20000;
constexpr DWORD kEndDeadlineMs = 20000;

std::wstring Wide(const std::string& text)
{
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // counted; empty text gives 0 and an empty result.
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(length > 0 ? length : 0, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// The test's own variables, those named replaced, as CreateProcessW takes them.
std::vector<wchar_t> EnvironmentWith(const std::map<std::wstring, std::wstring>& variables)
{
    std::vector<wchar_t> block;
    wchar_t* own = GetEnvironmentStringsW();
    // Each entry ends in a null and an empty entry ends the block, so the step is length plus one:
    // "A=1" moves on by 4.
    for (const wchar_t* entry = own; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        // The search starts at 1 because Windows keeps per-drive entries such as "=C:=C:\dir";
        // from 0 the name would come out empty instead of "=C:".
        const std::size_t equals = text.find(L'=', 1);
        if (equals != std::wstring::npos && variables.count(text.substr(0, equals)) != 0)
            continue;
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(L'\0');
    }
    FreeEnvironmentStringsW(own);
    for (const auto& variable : variables) {
        const std::wstring text = variable.first + L"=" + variable.second;
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

struct ClassSearch {
    DWORD process;
    const char* className;
    HWND found;
};

BOOL CALLBACK MatchClass(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<ClassSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[128] = {};
    GetClassNameA(window, className, sizeof className);
    // Returning FALSE stops the enumeration at the first match; found stays null when no window
    // fits.
    if (owner == search->process && IsWindowVisible(window) && lstrcmpiA(className, search->className) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Another program may hold the clipboard for a moment.
bool OpenClipboardSoon()
{
    // Twenty tries 10 ms apart give up after about 200 ms. Success leaves the clipboard open, so
    // the caller must close it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

std::string FolderOfThisProgram()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

HWND VisiblePage(HWND tabControl)
{
    HWND page = nullptr;
    // The loop does not stop at a match, so with several visible children the last in sibling
    // order is returned.
    for (HWND child = GetWindow(tabControl, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        if (IsWindowVisible(child) && lstrcmpiA(className, "Button") != 0)
            page = child;
    }
    return page;
}

COLORREF ScreenColour(POINT point)
{
    // The temporary device context lives until the full expression ends, so it is still there for
    // GetPixel. A point outside its clipping region gives CLR_INVALID.
    return GetPixel(WindowDC().get(), point.x, point.y);
}

bool LooksLike(COLORREF colour, COLORREF wanted)
{
    // CLR_INVALID has all bits set, so its channels read 255 and a failed reading would otherwise
    // pass for white.
    if (colour == CLR_INVALID)
        return false;
    // A channel may differ by at most 39: a wanted 200 accepts 161 to 239.
    return std::abs(GetRValue(colour) - GetRValue(wanted)) < 40 && std::abs(GetGValue(colour) - GetGValue(wanted)) < 40 &&
           std::abs(GetBValue(colour) - GetBValue(wanted)) < 40;
}

std::string ColourText(COLORREF colour)
{
    char text[32];
    // Red is the lowest byte of a COLORREF, so 0x000000FF is written "#ff0000".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

BrowserRun::~BrowserRun()
{
    // A zero timeout only asks whether the process has ended. One still running is ended first, or
    // Finish would wait on a pipe it holds open.
    if (started_.hProcess != nullptr && WaitForSingleObject(started_.hProcess, 0) != WAIT_OBJECT_0)
        TerminateProcess(started_.hProcess, 99);
    Finish();
    if (started_.hProcess != nullptr) {
        CloseHandle(started_.hProcess);
        CloseHandle(started_.hThread);
    }
    // Last, because the reader uses the lock until Finish has joined it.
    if (lockMade_)
        DeleteCriticalSection(&outputLock_);
}

bool BrowserRun::Start(const std::string& folder, const std::map<std::wstring, std::wstring>& variables)
{
    // bin\devtools\ holds the tests and the engine; bin\ the program.
    const std::string here = FolderOfThisProgram();
    // The closing backslash is dropped, then the last folder name: "C:\bin\devtools\" becomes
    // "C:\bin\".
    std::string bin = here.substr(0, here.size() - 1);
    bin = bin.substr(0, bin.find_last_of('\\') + 1);
    // The result is ignored because the folder may exist already; if it could not be made, the
    // copies below fail.
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string program = folder + "\\Pelitravion.exe";
    if (!CopyFileA((bin + "Pelitravion.exe").c_str(), program.c_str(), FALSE) ||
        !CopyFileA((here + "node.dll").c_str(), (folder + "\\node.dll").c_str(), FALSE))
        return false;

    InitializeCriticalSection(&outputLock_);
    // Start can fail before this point, so Trace and the destructor ask this flag before they
    // touch the lock.
    lockMade_ = true;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE outputWrite = nullptr;
    if (!CreatePipe(&outputRead_, &outputWrite, &inheritable, 0))
        return false;
    // The pipe was made with both ends inheritable; only the write end is meant for the child.
    SetHandleInformation(outputRead_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outputWrite;
    // The browser holds an inheritable handle of its own (its standard
    // output): one its engine must not pass on.
    const std::wstring wideProgram = Wide(program);
    // CreateProcessW may write into its command line, hence a string that can be changed. The
    // quotes keep a path with spaces in one argument.
    std::wstring commandLine = L"\"" + wideProgram + L"\"";
    std::vector<wchar_t> environment = EnvironmentWith(variables);
    BOOL created = CreateProcessW(wideProgram.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                  CREATE_UNICODE_ENVIRONMENT, environment.data(), Wide(folder).c_str(), &startup,
                                  &started_);
    // Closed whether or not the process started: while this copy is open, ReadFile never reports
    // the end and the join in Finish would hang.
    CloseHandle(outputWrite);
    if (!created)
        return false;
    reader_ = std::thread([this] {
        char buffer[4096];
        DWORD got = 0;
        // ReadFile waits without the lock, so Trace is held up only for the length of an append.
        while (ReadFile(outputRead_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            EnterCriticalSection(&outputLock_);
            output_.append(buffer, got);
            LeaveCriticalSection(&outputLock_);
        }
    });
    // The condition stores what it finds, so the check itself sets mainWindow_.
    return PumpUntil([this] { return (mainWindow_ = FindVisibleMainWindow(started_.dwProcessId)) != nullptr; },
                     kWindowDeadlineMs);
}

void BrowserRun::Go(const std::string& address)
{
    HWND addressBox = GetDlgItem(mainWindow_, kAddressBoxID);
    SendMessageA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
    // The text is sent, so it is in the box before the click arrives; the click is posted, so the
    // test does not wait for its handling.
    PostMessageA(mainWindow_, WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(mainWindow_, kGoButtonID)));
}

bool BrowserRun::CaptionBecomes(const std::string& caption)
{
    return PumpUntil([&] { return TextOf(mainWindow_) == caption; }, kWindowDeadlineMs);
}

int BrowserRun::TabCount() const
{
    return static_cast<int>(SendMessageA(GetDlgItem(mainWindow_, kTabControlID), TCM_GETITEMCOUNT, 0, 0));
}

int BrowserRun::Close()
{
    PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
    // On a timeout the process is left running and Finish is not called, since its join would
    // block; the destructor ends the process later.
    if (WaitForSingleObject(started_.hProcess, kEndDeadlineMs) != WAIT_OBJECT_0)
        return -1;
    Finish();
    DWORD status = 1;
    GetExitCodeProcess(started_.hProcess, &status);
    return static_cast<int>(status);
}

bool BrowserRun::Kill()
{
    // TerminateProcess only begins the ending, so the wait is what makes it certain.
    if (!TerminateProcess(started_.hProcess, 9) ||
        WaitForSingleObject(started_.hProcess, kEndDeadlineMs) != WAIT_OBJECT_0)
        return false;
    Finish();
    return true;
}

std::string BrowserRun::Trace()
{
    if (!lockMade_)
        return std::string();
    EnterCriticalSection(&outputLock_);
    std::string copy = output_;
    LeaveCriticalSection(&outputLock_);
    return copy;
}

// The reader ends once every holder of the pipe's other end has ended.
void BrowserRun::Finish()
{
    // Joined before the handle is closed, as the reader still reads from it. A second call finds
    // nothing to join or close.
    if (reader_.joinable())
        reader_.join();
    if (outputRead_ != nullptr)
        CloseHandle(outputRead_);
    outputRead_ = nullptr;
}

HWND BrowserRun::AddressBox() const
{
    return GetDlgItem(mainWindow_, kAddressBoxID);
}

HWND BrowserRun::TabControl() const
{
    return GetDlgItem(mainWindow_, kTabControlID);
}

HWND BrowserRun::FindWindowOfClass(const char* className) const
{
    ClassSearch search = {started_.dwProcessId, className, nullptr};
    EnumWindows(MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboardSoon())
        return text;
    // The handle stays the clipboard's property: it is unlocked but not freed, and the text is
    // copied before the clipboard closes.
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(memory))) {
            text = units;
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
}

bool SetClipboardText(const std::wstring& text)
{
    // CF_UNICODETEXT ends in a null, which the extra unit covers: "abc" takes 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr)
        return false;
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboardSoon()) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the memory, so it is freed here only when it
    // was not taken.
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!taken)
        GlobalFree(memory);
    return taken;
}
