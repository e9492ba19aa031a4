#include "tests/engine/support/browser_run.h"

#include "tests/engine/support/waiting.h"
#include "tests/support/main_window_search.h"

#include <commctrl.h>

#include <cstring>

namespace {

constexpr int kAddressBoxID = 1001;
constexpr int kTabControlID = 1003;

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
    if (owner == search->process && IsWindowVisible(window) && lstrcmpiA(className, search->className) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::string FolderOfThisProgram()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

BrowserRun::~BrowserRun()
{
    if (process_.hProcess != nullptr) {
        if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 5000);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    if (reader_.joinable())
        reader_.join();
    if (outputRead_ != nullptr)
        CloseHandle(outputRead_);
}

bool BrowserRun::Start(const std::string& folderName, DWORD deadlineMs)
{
    // bin\devtools\ holds this test and the engine; bin\ the program.
    const std::string here = FolderOfThisProgram();
    std::string bin = here.substr(0, here.size() - 1);
    bin = bin.substr(0, bin.find_last_of('\\') + 1);
    const std::string folder = here + folderName;
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string program = folder + "\\Pelitravion.exe";
    if (!CopyFileA((bin + "Pelitravion.exe").c_str(), program.c_str(), FALSE) ||
        !CopyFileA((here + "node.dll").c_str(), (folder + "\\node.dll").c_str(), FALSE))
        return false;

    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE outputWrite = nullptr;
    CreatePipe(&outputRead_, &outputWrite, &inheritable, 0);
    SetHandleInformation(outputRead_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outputWrite;
    std::string commandLine = "\"" + program + "\"";
    const BOOL created = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.c_str(), &startup, &process_);
    CloseHandle(outputWrite);
    if (!created)
        return false;
    reader_ = std::thread([this] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(outputRead_, buffer, sizeof buffer, &got, nullptr) && got > 0)
            output_.append(buffer, got);
    });
    return PumpUntil([this] { return (mainWindow_ = FindVisibleMainWindow(process_.dwProcessId)) != nullptr; },
                     deadlineMs);
}

int BrowserRun::Close(DWORD deadlineMs)
{
    PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, deadlineMs) != WAIT_OBJECT_0)
        return -1;
    DWORD exitCode = 1;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    return static_cast<int>(exitCode);
}

HWND BrowserRun::AddressBox() const
{
    return GetDlgItem(mainWindow_, kAddressBoxID);
}

HWND BrowserRun::TabControl() const
{
    return GetDlgItem(mainWindow_, kTabControlID);
}

int BrowserRun::TabCount() const
{
    return static_cast<int>(SendMessageA(TabControl(), TCM_GETITEMCOUNT, 0, 0));
}

// The visible child of the tab control that is not a close button.
HWND BrowserRun::Page() const
{
    HWND page = nullptr;
    for (HWND child = GetWindow(TabControl(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        if (IsWindowVisible(child) && lstrcmpiA(className, "Button") != 0)
            page = child;
    }
    return page;
}

std::string BrowserRun::Caption() const
{
    return TextOf(mainWindow_);
}

HWND BrowserRun::FindWindowOfClass(const char* className) const
{
    ClassSearch search = {process_.dwProcessId, className, nullptr};
    EnumWindows(MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TextOf(HWND window)
{
    char text[2048] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &copied);
    return text;
}

std::wstring WideTextOf(HWND window)
{
    wchar_t text[2048] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}

std::wstring ClipboardText()
{
    std::wstring text;
    for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt)
        Sleep(10);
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
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr)
        return false;
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    bool opened = false;
    for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(nullptr)); ++attempt)
        Sleep(10);
    if (!opened) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!taken)
        GlobalFree(memory);
    return taken;
}
