// run_ctl: how tools/browse.sh starts the browser and asks it to close,
// run through the build's wine-run.sh. A Unix signal reaches no Windows
// program usefully, and Wine keeps its own process ids: this program knows
// the one the browser gets and so can find its main window again.
//
//   run_ctl start PID_FILE PROGRAM   starts PROGRAM with this program's
//                                    standard handles, writes its process
//                                    id to PID_FILE (whole, by a rename),
//                                    waits for it and ends with its exit
//                                    status
//   run_ctl close PID [MS]           waits up to MS (10000) for the visible
//                                    main window of process PID and posts
//                                    it the close box's command
//   run_ctl end PID                  the last resort: ends process PID at
//                                    once, with exit status 1
//
// Paths are Windows paths (Z:/tmp/... names a Unix one). Exit status of
// close and end: 0 done, 1 no such window by then or no such process; of
// any, 2 a usage error, and of start 127 a program that could not be
// started.
//
// A program of the GUI subsystem: Wine gives it no console, so the handles
// the browser inherits are the Unix streams themselves and its trace bytes
// pass unchanged.
#include "tests/support/main_window_search.h"

#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD kDefaultCloseWaitMs = 10000;
constexpr DWORD kPollMs = 20;
constexpr int kUsageError = 2;
constexpr int kNotStarted = 127;

void Complain(const std::wstring& why)
{
    std::wstring line = L"run_ctl: " + why + L"\n";
    int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                    nullptr);
    std::string text(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &text[0], bytes, nullptr,
                            nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::vector<std::wstring> Arguments()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int index = 0; index < count; ++index)
        arguments.push_back(wide[index]);
    LocalFree(wide);
    return arguments;
}

// An inheritable copy of a standard handle, or 0 where there is none.
HANDLE InheritableCopy(DWORD which)
{
    HANDLE original = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (original == nullptr || original == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

bool WritePidFile(const std::wstring& path, DWORD processId)
{
    const std::wstring part = path + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string text = std::to_string(processId) + "\n";
    DWORD written = 0;
    BOOL wrote = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return wrote && written == text.size() && MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

int Start(const std::wstring& pidFile, const std::wstring& program)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = InheritableCopy(STD_INPUT_HANDLE);
    startup.hStdOutput = InheritableCopy(STD_OUTPUT_HANDLE);
    startup.hStdError = InheritableCopy(STD_ERROR_HANDLE);
    std::wstring commandLine = L"\"" + program + L"\"";
    PROCESS_INFORMATION started = {};
    BOOL ok = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &started);
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (handle != nullptr)
            CloseHandle(handle);
    }
    if (!ok) {
        Complain(L"could not start " + program + L" (error " + std::to_wstring(GetLastError()) + L")");
        return kNotStarted;
    }
    CloseHandle(started.hThread);
    // Without its id nobody could close the browser as a user would: it is
    // ended then, not left running unseen.
    if (!WritePidFile(pidFile, started.dwProcessId)) {
        Complain(L"could not write " + pidFile);
        TerminateProcess(started.hProcess, kNotStarted);
        CloseHandle(started.hProcess);
        return kNotStarted;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD exitCode = kNotStarted;
    GetExitCodeProcess(started.hProcess, &exitCode);
    CloseHandle(started.hProcess);
    return static_cast<int>(exitCode);
}

// The close box sends WM_SYSCOMMAND SC_CLOSE; the browser ends from there
// as it does when a user clicks it.
int Close(DWORD processId, DWORD waitMs)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    const DWORD start = GetTickCount();
    for (;;) {
        HWND mainWindow = FindVisibleMainWindow(processId);
        if (mainWindow != nullptr) {
            PostMessageW(mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        bool ended = process == nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        if (ended || GetTickCount() - start > waitMs) {
            if (process != nullptr)
                CloseHandle(process);
            Complain(ended ? L"process " + std::to_wstring(processId) + L" is not running"
                           : L"no main window of process " + std::to_wstring(processId));
            return 1;
        }
        Sleep(kPollMs);
    }
    if (process != nullptr)
        CloseHandle(process);
    return 0;
}

int End(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (process == nullptr || !TerminateProcess(process, 1)) {
        Complain(L"process " + std::to_wstring(processId) + L" could not be ended");
        if (process != nullptr)
            CloseHandle(process);
        return 1;
    }
    CloseHandle(process);
    return 0;
}

// A whole decimal number, or false.
bool ReadNumber(const std::wstring& text, DWORD* number)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    *number = static_cast<DWORD>(std::wcstoul(text.c_str(), nullptr, 10));
    return true;
}

int Usage()
{
    Complain(L"usage: run_ctl start PID_FILE PROGRAM | close PID [MS] | end PID");
    return kUsageError;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::vector<std::wstring> arguments = Arguments();
    if (arguments.size() == 4 && arguments[1] == L"start")
        return Start(arguments[2], arguments[3]);
    DWORD processId = 0;
    DWORD waitMs = kDefaultCloseWaitMs;
    if ((arguments.size() == 3 || arguments.size() == 4) && arguments[1] == L"close" &&
        ReadNumber(arguments[2], &processId) && processId != 0 &&
        (arguments.size() == 3 || ReadNumber(arguments[3], &waitMs)))
        return Close(processId, waitMs);
    if (arguments.size() == 3 && arguments[1] == L"end" && ReadNumber(arguments[2], &processId) && processId != 0)
        return End(processId);
    return Usage();
}
