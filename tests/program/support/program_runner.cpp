/*
 * Runs one copy of the program in a folder made for the current test and gathers what it leaves
 * behind. RunProgram lays out the files, starts the process with its output on a pipe, lets the
 * drive function act on it, waits for the end or kills it at the deadline, and then reads the
 * logs. RunningProgram is the view a drive function gets meanwhile, and the line helpers split and
 * count log text for the tests.
 */
#include "tests/program/support/program_runner.h"
#include "ui/support/guards.h"

#include "tests/support/main_window_search.h"
#include "tests/support/waiting.h"
#include "tests/support/whole_file.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr DWORD kDeadlineAfterFailureMs = 2000;
constexpr DWORD kMainWindowPollMs = 20;

// The result keeps its final backslash, as in C:\bin\program\, and callers append names directly.
std::string FolderOfThisProgram()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// bin\program\program_tests.exe beside bin\Pelitravion.exe and
// bin\probes\<name>\node.dll.
std::string BinFolder()
{
    std::string folder = FolderOfThisProgram();
    // Without dropping the final backslash the search would find that one again and return the
    // same folder instead of its parent.
    folder.pop_back();
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Works from the inside out, because RemoveDirectory takes only empty folders. A folder that does
// not exist is passed over quietly.
void RemoveFolder(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Following these two entries would recurse without end or climb out of the folder.
            if (name == "." || name == "..")
                continue;
            std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveFolder(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        // The search handle is closed before the folder is removed, as an open one would keep it
        // in use.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// A folder of the test's own under bin\program\runs; the same test runs
// at once in the bench's prefixes of other DPI settings.
std::string FreshRunFolder()
{
    // There is no current test outside a running one, so this must be called from within a test.
    // IgnoresTheCommandLine at 96 dpi gets the folder StartUp.IgnoresTheCommandLine.96dpi.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string runs = FolderOfThisProgram() + "runs";
    // CreateDirectory makes one level at a time, so the parent has to come first.
    CreateDirectoryA(runs.c_str(), nullptr);
    std::string folder = runs + "\\" + test->test_suite_name() + "." + test->name() + "." +
                         std::to_string(ScreenDpi(LOGPIXELSX)) + "dpi";
    RemoveFolder(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void CopyEngine(const std::string& engine, const std::string& folder)
{
    // An empty name means that this folder is to have no library.
    if (engine.empty())
        return;
    std::string source = BinFolder() + "probes\\" + engine + "\\node.dll";
    EXPECT_TRUE(CopyFileA(source.c_str(), (folder + "\\node.dll").c_str(), FALSE)) << source;
}


}  // namespace

// May be called while the program runs and then gives what has been logged so far.
std::string RunningProgram::EngineLog() const
{
    return ReadWholeFile(folder + "\\probe.log");
}

bool RunningProgram::WaitForExit(DWORD timeoutMs) const
{
    return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

HWND RunningProgram::WaitForMainWindow(DWORD timeoutMs) const
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindVisibleMainWindow(processId);
            // A program that has already ended will show no window, so the wait stops early and
            // null is returned.
            return found != nullptr || WaitForExit(0);
        },
        timeoutMs, kMainWindowPollMs);
    return found;
}

ProgramResult RunProgram(const ProgramRun& run)
{
    ProgramResult result;
    std::string folder = FreshRunFolder();
    // Program, current and PATH folders are kept apart so that a log file found later shows which
    // library was loaded.
    std::string programFolder = folder + "\\app";
    std::string currentFolder = folder + "\\cwd";
    CreateDirectoryA(programFolder.c_str(), nullptr);
    CreateDirectoryA(currentFolder.c_str(), nullptr);
    std::string program = programFolder + "\\Pelitravion.exe";
    EXPECT_TRUE(CopyFileA((BinFolder() + "Pelitravion.exe").c_str(), program.c_str(), FALSE));
    CopyEngine(run.engine, programFolder);
    CopyEngine(run.plantedEngine, currentFolder);
    std::string pathFolder = folder + "\\on path";
    CreateDirectoryA(pathFolder.c_str(), nullptr);
    CopyEngine(run.pathEngine, pathFolder);

    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    CreatePipe(&outputRead, &outputWrite, &inheritable, 0);
    // The reading end stays with the test; the child inherits just what it is meant to write to.
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    // A program run without standard output gets no handle to the pipe at all.
    if (!run.withStandardOutput)
        SetHandleInformation(outputWrite, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = run.withStandardOutput ? outputWrite : nullptr;
    startup.hStdError = nullptr;
    std::string commandLine = "\"" + program + "\"" + (run.commandLineTail.empty() ? "" : " " + run.commandLineTail);
    PROCESS_INFORMATION started = {};
    // The program inherits PATH with the folder in front.
    char inheritedPath[32768] = {};
    GetEnvironmentVariableA("PATH", inheritedPath, sizeof inheritedPath);
    // The child receives its copy of the environment when it is created, so the test's own PATH
    // can be put back right after the call and later runs start from the same value.
    SetEnvironmentVariableA("PATH", (pathFolder + ";" + inheritedPath).c_str());
    BOOL created = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  currentFolder.c_str(), &startup, &started);
    SetEnvironmentVariableA("PATH", inheritedPath);
    // The test's copy of the writing end must be closed, or the reader would never see the end of
    // the pipe and the join below would hang.
    CloseHandle(outputWrite);
    EXPECT_TRUE(created) << "could not start " << program << ": error " << GetLastError();
    if (!created) {
        CloseHandle(outputRead);
        return result;
    }

    // The pipe is drained beside the test, so a talkative program never
    // blocks on a full pipe.
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        // ReadFile fails once the last writing handle is gone, which is how the loop ends.
        while (ReadFile(outputRead, buffer, sizeof buffer, &got, nullptr) && got > 0)
            result.output.append(buffer, got);
    });

    RunningProgram running;
    running.processId = started.dwProcessId;
    running.process = started.hProcess;
    running.folder = programFolder;
    DWORD deadlineMs = run.deadlineMs;
    // The drive function runs on the test's thread, and the deadline starts counting after it
    // returns.
    if (run.drive) {
        run.drive(running);
        // A fatal failure in the drive function usually means that nobody asked the program to
        // close, so waiting the full deadline would be wasted time. Failures that are not fatal
        // keep the full deadline.
        if (::testing::Test::HasFatalFailure())
            deadlineMs = kDeadlineAfterFailureMs;
    }

    if (WaitForSingleObject(started.hProcess, deadlineMs) == WAIT_OBJECT_0) {
        result.ended = true;
        GetExitCodeProcess(started.hProcess, &result.exitCode);
    } else {
        // The 99 never reaches the result: ended stays false and exitCode keeps its initial value.
        TerminateProcess(started.hProcess, 99);
        WaitForSingleObject(started.hProcess, 5000);
    }
    // The reader appends to result.output, so it must have finished before the result is returned.
    reader.join();
    CloseHandle(outputRead);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);

    // Read after the process has gone, so that lines logged during shutdown are included.
    result.engineLog = ReadWholeFile(programFolder + "\\probe.log");
    // The mere existence of a log beside a library shows that this copy was loaded, whatever it
    // wrote.
    result.plantedEngineLoaded = FileExists(currentFolder + "\\probe.log");
    result.pathEngineLoaded = FileExists(pathFolder + "\\probe.log");
    return result;
}

void CloseByWindowMessage(RunningProgram& program)
{
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "the main window did not appear";
    // Posted and not sent, so the call returns at once and RunProgram does the waiting.
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void CloseBySystemCommand(RunningProgram& program)
{
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "the main window did not appear";
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Whole lines must match; text that merely contains the line is not counted.
int CountLines(const std::string& log, const std::string& line)
{
    int count = 0;
    for (const std::string& logged : LogLines(log)) {
        if (logged == line)
            ++count;
    }
    return count;
}

int CountLinesStartingWith(const std::string& log, const std::string& prefix)
{
    int count = 0;
    for (const std::string& logged : LogLines(log)) {
        // A line shorter than the prefix compares as different, and an empty prefix matches every
        // line.
        if (logged.compare(0, prefix.size(), prefix) == 0)
            ++count;
    }
    return count;
}

// "attach\r\nwkeInit\r\n" gives two entries and no empty one at the end, because the start then
// equals the size. A last line without a line end is kept, empty lines in between stay as empty
// strings, and an empty log gives an empty list.
std::vector<std::string> LogLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find("\r\n", start);
        if (end == std::string::npos)
            end = log.size();
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}
