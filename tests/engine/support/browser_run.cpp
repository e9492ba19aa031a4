#include "tests/engine/support/browser_run.h"

#include "tests/engine/support/waiting.h"
#include "tests/program/support/browser_facts.h"
#include "tests/support/main_window_search.h"

#include <commctrl.h>

#include <algorithm>

namespace {

std::string FolderOfThisProgram()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

}  // namespace

std::string TextOf(HWND window)
{
    char text[2048] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &copied);
    return text;
}

BrowserRun::~BrowserRun()
{
    Kill();
    if (reader_.joinable())
        reader_.join();
    if (outputRead_ != nullptr)
        CloseHandle(outputRead_);
    if (started_.hProcess != nullptr) {
        CloseHandle(started_.hProcess);
        CloseHandle(started_.hThread);
    }
}

bool BrowserRun::Start(const std::string& name, const std::vector<std::pair<std::string, std::string>>& environment,
                       DWORD deadlineMs)
{
    // bin\devtools\ holds this test and the engine; bin\ the program.
    std::string here = FolderOfThisProgram();
    std::string bin = here.substr(0, here.size() - 1);
    bin = bin.substr(0, bin.find_last_of('\\') + 1);
    std::string folder = here + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string program = folder + "\\Pelitravion.exe";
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
    // The browser inherits this process's environment, for the start only.
    for (const auto& variable : environment)
        SetEnvironmentVariableA(variable.first.c_str(), variable.second.c_str());
    BOOL created = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.c_str(), &startup, &started_);
    for (const auto& variable : environment)
        SetEnvironmentVariableA(variable.first.c_str(), nullptr);
    CloseHandle(outputWrite);
    if (!created)
        return false;
    reader_ = std::thread([this] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(outputRead_, buffer, sizeof buffer, &got, nullptr) && got > 0)
            output_.append(buffer, got);
    });
    return PumpUntil([this] { return (mainWindow_ = FindVisibleMainWindow(started_.dwProcessId)) != nullptr; },
                     deadlineMs);
}

HWND BrowserRun::Control(int id) const
{
    return GetDlgItem(mainWindow_, id);
}

void BrowserRun::Go(const std::string& address)
{
    SendMessageA(Control(kAddressBoxID), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
    PostMessageA(mainWindow_, WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(kGoButtonID)));
}

void BrowserRun::Command(int id)
{
    PostMessageA(mainWindow_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// The buttons lie on their items, left to right as the tabs do.
bool BrowserRun::CloseTab(int index)
{
    std::vector<std::pair<LONG, HWND>> buttons;
    for (HWND child = GetWindow(Control(kTabControlID), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        RECT place = {};
        GetWindowRect(child, &place);
        if (lstrcmpiA(className, "Button") == 0 && IsWindowVisible(child))
            buttons.push_back({place.left, child});
    }
    std::sort(buttons.begin(), buttons.end());
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return false;
    // The press closes the tab, in the browser's own loop.
    PostMessageA(buttons[index].second, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(buttons[index].second, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    return true;
}

std::string BrowserRun::Caption() const
{
    return TextOf(mainWindow_);
}

int BrowserRun::CaptionLength() const
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(mainWindow_, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
        return -1;
    return static_cast<int>(length);
}

std::string BrowserRun::AddressBoxText() const
{
    return TextOf(Control(kAddressBoxID));
}

int BrowserRun::TabCount() const
{
    DWORD_PTR count = 0;
    SendMessageTimeoutA(Control(kTabControlID), TCM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count);
    return static_cast<int>(count);
}

// TCM_GETITEM writes into memory of the control's own process.
std::string BrowserRun::TabCaption(int index) const
{
    struct Remote {
        TCITEMA item;
        char text[256];
    };
    auto* remote = static_cast<Remote*>(
        VirtualAllocEx(started_.hProcess, nullptr, sizeof(Remote), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote == nullptr)
        return "(no memory in the browser)";
    Remote local = {};
    local.item.mask = TCIF_TEXT;
    local.item.pszText = remote->text;
    local.item.cchTextMax = sizeof local.text;
    std::string caption = "(no caption)";
    DWORD_PTR answer = 0;
    if (WriteProcessMemory(started_.hProcess, remote, &local, sizeof local, nullptr) &&
        SendMessageTimeoutA(Control(kTabControlID), TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&remote->item),
                            SMTO_ABORTIFHUNG, 2000, &answer) &&
        answer && ReadProcessMemory(started_.hProcess, remote, &local, sizeof local, nullptr)) {
        local.text[sizeof local.text - 1] = '\0';
        caption = local.text;
    }
    VirtualFreeEx(started_.hProcess, remote, 0, MEM_RELEASE);
    return caption;
}

// The visible child of the tab control that is not a close button.
HWND BrowserRun::VisiblePage() const
{
    HWND page = nullptr;
    for (HWND child = GetWindow(Control(kTabControlID), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        if (IsWindowVisible(child) && lstrcmpiA(className, "Button") != 0)
            page = child;
    }
    return page;
}

bool BrowserRun::Answers(DWORD deadlineMs, DWORD* took) const
{
    const DWORD start = GetTickCount();
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutA(mainWindow_, WM_NULL, 0, 0, SMTO_NORMAL, deadlineMs, &result) != 0;
    if (took != nullptr)
        *took = GetTickCount() - start;
    return answered;
}

long BrowserRun::Close(DWORD deadlineMs)
{
    PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started_.hProcess, deadlineMs) != WAIT_OBJECT_0)
        return -1;
    DWORD status = 1;
    GetExitCodeProcess(started_.hProcess, &status);
    if (reader_.joinable())
        reader_.join();
    return static_cast<long>(status);
}

void BrowserRun::Kill()
{
    if (started_.hProcess != nullptr && WaitForSingleObject(started_.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(started_.hProcess, 99);
        WaitForSingleObject(started_.hProcess, 5000);
    }
}
