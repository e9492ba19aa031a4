// A Chromium-family browser (Edge, Chrome, Chromium) started as a Windows
// program. Its DevTools connection is two pipes whose ends it inherits as
// handles named on its command line; no other handle of ours reaches it.
// It runs in a job that ends it and every helper process it starts once
// the job's last handle closes: when we stop it, and when our process ends
// in any way, killed included.
#include "engines/devtools/chromium_process.h"

#include "engines/devtools/engine_trace.h"
#include "engines/devtools/profile_folder.h"
#include "engines/devtools/user_only_security.h"
#include "engines/devtools/windows_launch.h"

#include <cstring>
#include <string>
#include <vector>

namespace devtools {

namespace {

constexpr DWORD kPipeBufferBytes = 64 * 1024;
constexpr DWORD kEndWaitMs = 5000;

// Our end of a pipe, for overlapped I/O, and the browser's, inheritable
// and for plain I/O. An anonymous pipe cannot be overlapped: this is one
// made the same way, under a name of its own that admits one connection,
// from this machine, by this user, and we make it at once.
bool MakePipe(bool toBrowser, UserOnlySecurity& security, HANDLE& ours, HANDLE& theirs)
{
    static LONG pipesMade = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::wstring name = L"\\\\.\\pipe\\pelitravion-devtools-" + std::to_wstring(GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(InterlockedIncrement(&pipesMade)) + L"-" +
                                  std::to_wstring(GetTickCount());
        const DWORD direction = toBrowser ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND;
        ours = CreateNamedPipeW(name.c_str(), direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                kPipeBufferBytes, kPipeBufferBytes, 0, security.Attributes());
        if (ours == INVALID_HANDLE_VALUE) {
            // The name is someone else's: another one.
            if (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_PIPE_BUSY)
                continue;
            return false;
        }
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        // The access an anonymous pipe's ends have.
        const DWORD access = toBrowser ? GENERIC_READ | FILE_WRITE_ATTRIBUTES : GENERIC_WRITE | FILE_READ_ATTRIBUTES;
        theirs = CreateFileW(name.c_str(), access, 0, &inheritable, OPEN_EXISTING,
                             SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr);
        // With its one connection ours, the pipe is connected already.
        OVERLAPPED connect = {};
        connect.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const bool connected = theirs != INVALID_HANDLE_VALUE && connect.hEvent != nullptr &&
                               !ConnectNamedPipe(ours, &connect) && GetLastError() == ERROR_PIPE_CONNECTED;
        if (connect.hEvent != nullptr)
            CloseHandle(connect.hEvent);
        if (connected)
            return true;
        if (theirs != INVALID_HANDLE_VALUE)
            CloseHandle(theirs);
        CloseHandle(ours);
        ours = theirs = INVALID_HANDLE_VALUE;
        return false;
    }
    return false;
}

void CloseIfOpen(HANDLE& handle)
{
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr)
        CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

// A job that ends all its processes once its last handle is closed.
HANDLE MakeJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// The two pipe ends, and nothing else, for the browser to inherit.
class InheritedHandles {
public:
    explicit InheritedHandles(HANDLE first, HANDLE second) : handles_{first, second}
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.assign(size, 0);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        initialized_ = true;
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_, sizeof handles_,
                                      nullptr, nullptr))
            list_ = list;
    }
    ~InheritedHandles()
    {
        if (initialized_)
            DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    // Null when the list could not be made.
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    HANDLE handles_[2];
    std::vector<unsigned char> storage_;
    bool initialized_ = false;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

class WindowsChromium : public ChromiumProcess {
public:
    explicit WindowsChromium(const std::wstring& program) : program_(program) {}
    ~WindowsChromium() override { Stop(); }

    bool Launch() override;
    bool WaitUntilConnected(HANDLE) override { return IsAlive(); }
    PipeEnds TakePipeEnds() override;
    RunFolder PrivateFolder(const char* name) const override;
    bool IsAlive() const override;
    void Stop() override;

private:
    bool Prepare();
    bool StartProcess();
    void EndJob();

    std::wstring program_;
    ProfileFolder profile_;
    PipeEnds ends_;
    HANDLE browserReads_ = INVALID_HANDLE_VALUE;
    HANDLE browserWrites_ = INVALID_HANDLE_VALUE;
    HANDLE job_ = nullptr;
    HANDLE process_ = nullptr;
};

// The profile folder, the pipes and the job.
bool WindowsChromium::Prepare()
{
    UserOnlySecurity security;
    if (!security.Make())
        return false;
    RemoveAbandonedProfileFolders();
    if (!MakeProfileFolder(security, profile_))
        return false;
    if (!MakePipe(true, security, ends_.commands, browserReads_) ||
        !MakePipe(false, security, ends_.answers, browserWrites_))
        return false;
    job_ = MakeJob();
    return job_ != nullptr;
}

// Started suspended, so that it is in the job before it can start a helper.
bool WindowsChromium::StartProcess()
{
    std::wstring commandLine = CommandLineOf(
        program_, WindowsChromiumArguments(profile_.path, HandleToULong(browserReads_), HandleToULong(browserWrites_),
                                           kChromiumWindowWidth, kChromiumWindowHeight));
    InheritedHandles inherited(browserReads_, browserWrites_);
    if (commandLine.empty() || inherited.List() == nullptr)
        return false;
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    // No standard handles at all: our standard output is the trace's alone.
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.lpAttributeList = inherited.List();
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program_.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        &startup.StartupInfo, &started))
        return false;
    if (!AssignProcessToJobObject(job_, started.hProcess)) {
        TerminateProcess(started.hProcess, 1);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return false;
    }
    process_ = started.hProcess;
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    return true;
}

// Inside the profile folder, which is the user's alone and goes when the
// engine ends; Chromium and we name it alike. A name the system's code page
// cannot hold gives no folder.
RunFolder WindowsChromium::PrivateFolder(const char* name) const
{
    if (profile_.path.empty())
        return RunFolder();
    const std::wstring folder = profile_.path + L"\\" + std::wstring(name, name + std::strlen(name));
    BOOL lost = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder.c_str(), -1, nullptr, 0, nullptr, &lost);
    if (bytes <= 1 || lost)
        return RunFolder();
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder.c_str(), -1, &narrow[0], bytes, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(bytes - 1));
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return RunFolder();
    return RunFolder{narrow, narrow};
}

// The browser holds its ends of the pipes as it starts: nothing to wait for.
bool WindowsChromium::Launch()
{
    const bool started = Prepare() && StartProcess();
    // Ours closed, the browser holds the only other ends: its end ends the
    // pipes for us.
    CloseIfOpen(browserReads_);
    CloseIfOpen(browserWrites_);
    if (!started)
        TraceEngineLine("wkeInit-->the browser " + TraceText(program_) + " could not be started, browsing is off");
    return started;
}

PipeEnds WindowsChromium::TakePipeEnds()
{
    PipeEnds taken = ends_;
    ends_ = PipeEnds();
    return taken;
}

bool WindowsChromium::IsAlive() const
{
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

// Ends every process of the job, and waits, bounded, until they are gone
// and have let go of the profile's files.
void WindowsChromium::EndJob()
{
    if (job_ == nullptr)
        return;
    TerminateJobObject(job_, 1);
    if (process_ != nullptr)
        WaitForSingleObject(process_, kEndWaitMs);
    const DWORD start = GetTickCount();
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    while (GetTickCount() - start < kEndWaitMs &&
           QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                     nullptr) &&
           accounting.ActiveProcesses > 0)
        Sleep(10);
    CloseHandle(job_);
    job_ = nullptr;
}

void WindowsChromium::Stop()
{
    CloseIfOpen(ends_.commands);
    CloseIfOpen(ends_.answers);
    CloseIfOpen(browserReads_);
    CloseIfOpen(browserWrites_);
    EndJob();
    if (process_ != nullptr)
        CloseHandle(process_);
    process_ = nullptr;
    RemoveProfileFolder(profile_);
}

}  // namespace

std::unique_ptr<ChromiumProcess> MakeWindowsChromium(const std::wstring& program)
{
    return std::unique_ptr<ChromiumProcess>(new WindowsChromium(program));
}

}  // namespace devtools
