// Chromium started as a Unix program through /bin/sh. Wine hands back no
// usable handle or id for it, so the launch script reports through files
// in the run's own folder under /tmp (see chromium_launch.h), and the
// folder's being there is how we know the script still runs.
#include "engines/devtools/chromium_process.h"

#include "engines/devtools/chromium_launch.h"
#include "engines/devtools/whole_file.h"

#include <cstdlib>
#include <string>

namespace devtools {

namespace {

const char kSystemChromium[] = "/usr/bin/chromium";

// Runs a shell command line without waiting for it; Wine gives no handle
// worth waiting on.
bool RunShell(const std::string& arguments)
{
    return StartUnixProgram("Z:\\bin\\sh " + arguments);
}

HANDLE OpenPipeEnd(const std::string& path, DWORD access)
{
    return CreateFileA(path.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

class ShellChromium : public ChromiumProcess {
public:
    bool Launch() override;
    bool WaitUntilConnected(HANDLE abandon) override;
    PipeEnds TakePipeEnds() override;
    RunFolder PrivateFolder(const char* name) const override;
    bool IsAlive() const override;
    void Stop() override;

private:
    bool MakeRunFolder();
    bool Has(const char* name) const;
    bool OpenEnds();
    void CloseEnds();

    int pid_ = 0;                      // Chromium's process group, once the script says
    std::string runFolder_;            // Unix path
    std::string runFolderWindows_;     // the same seen from Wine
    PipeEnds ends_;
};

// A folder of this run's own under /tmp, named so no two processes share one.
bool ShellChromium::MakeRunFolder()
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = "pelitravion-devtools-w" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetTickCount() + attempt * 7919u);
        std::string windows = "Z:\\tmp\\" + name;
        if (CreateDirectoryA(windows.c_str(), nullptr)) {
            runFolder_ = "/tmp/" + name;
            runFolderWindows_ = windows;
            return true;
        }
    }
    return false;
}

bool ShellChromium::Has(const char* name) const
{
    return GetFileAttributesA((runFolderWindows_ + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Chromium's side opens "in" first: ours in the same order. Neither open
// waits for Chromium.
bool ShellChromium::OpenEnds()
{
    ends_.commands = OpenPipeEnd(runFolderWindows_ + "\\in", GENERIC_WRITE);
    if (ends_.commands != INVALID_HANDLE_VALUE)
        ends_.answers = OpenPipeEnd(runFolderWindows_ + "\\out", GENERIC_READ);
    if (ends_.answers != INVALID_HANDLE_VALUE)
        return true;
    CloseEnds();
    return false;
}

void ShellChromium::CloseEnds()
{
    for (HANDLE* end : {&ends_.commands, &ends_.answers}) {
        if (*end != INVALID_HANDLE_VALUE)
            CloseHandle(*end);
        *end = INVALID_HANDLE_VALUE;
    }
}

// The program to start: the system's Chromium unless the environment names another.
std::string ChromiumProgram()
{
    char named[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("PELITRAVION_CHROMIUM", named, sizeof named);
    if (length == 0 || length >= sizeof named)
        return kSystemChromium;
    return std::string(named, length);
}

bool ShellChromium::Launch()
{
    if (!MakeRunFolder())
        return false;
    const std::string script =
        ChromiumLaunchScript(runFolder_, ChromiumProgram(), kChromiumWindowWidth, kChromiumWindowHeight);
    return WriteWholeFile(runFolderWindows_ + "\\launch.sh", script) && RunShell(runFolder_ + "/launch.sh");
}

// How long the pid may come after Chromium has connected.
constexpr DWORD kPidWaitMs = 2000;

bool ShellChromium::WaitUntilConnected(HANDLE abandon)
{
    // Our ends are opened once the pipes are there; Chromium's start goes on
    // from there, and reading begins once it holds its ends. Every wait is
    // bounded, and a start that fails says so, or takes its folder along.
    const DWORD start = GetTickCount();
    bool opened = false;
    while (GetTickCount() - start < kStartDeadlineMs) {
        if ((abandon != nullptr && WaitForSingleObject(abandon, 0) != WAIT_TIMEOUT) || !IsAlive())
            break;
        if (pid_ == 0)
            pid_ = std::atoi(ReadWholeFile(runFolderWindows_ + "\\pid").c_str());
        if (!opened && Has("pipes")) {
            if (!OpenEnds())
                return false;
            opened = true;
        }
        if (opened && Has("connected")) {
            // The script writes Chromium's pid just after starting it, which
            // can be after Chromium has connected: without it, Stop could not
            // end a Chromium that no longer reads.
            for (DWORD waited = 0; pid_ == 0 && waited < kPidWaitMs && IsAlive(); waited += 10) {
                Sleep(10);
                pid_ = std::atoi(ReadWholeFile(runFolderWindows_ + "\\pid").c_str());
            }
            return true;
        }
        Sleep(10);
    }
    CloseEnds();
    return false;
}

PipeEnds ShellChromium::TakePipeEnds()
{
    PipeEnds taken = ends_;
    ends_ = PipeEnds();
    return taken;
}

// The run's folder is this user's alone (the script made it so) and goes
// when Chromium ends.
RunFolder ShellChromium::PrivateFolder(const char* name) const
{
    if (runFolder_.empty())
        return RunFolder();
    RunFolder folder{runFolder_ + "/" + name, runFolderWindows_ + "\\" + name};
    if (!CreateDirectoryA(folder.forUs.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return RunFolder();
    return folder;
}

// The script says "failed" when Chromium cannot start, and removes the
// folder once Chromium has ended.
bool ShellChromium::IsAlive() const
{
    return !runFolderWindows_.empty() && GetFileAttributesA(runFolderWindows_.c_str()) != INVALID_FILE_ATTRIBUTES &&
           !Has("failed");
}

void ShellChromium::Stop()
{
    CloseEnds();
    // A start that failed before Chromium has a folder all the same.
    if (pid_ > 0 || !runFolder_.empty()) {
        // Handed to the shell whole, not written to a script: by now Chromium
        // may have ended and its launch script removed the run folder, whose
        // name anyone in /tmp could then take for a folder of their own.
        std::string command = ChromiumStopCommand(pid_, runFolder_);
        if (command.find('"') == std::string::npos)
            RunShell("-c \"" + command + "\"");
        pid_ = 0;
        runFolder_.clear();
        runFolderWindows_.clear();
    }
}

}  // namespace

std::unique_ptr<ChromiumProcess> MakeShellChromium()
{
    return std::unique_ptr<ChromiumProcess>(new ShellChromium);
}

}  // namespace devtools
