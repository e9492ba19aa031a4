// How many starts of Pelitravion open no window: the program is started
// STARTS times, PARALLEL at a time, each start in a fresh folder of its own
// with the engine library beside it, as a user's copy would be. A start
// counts as opened once a visible, maximised, laid-out main window of its
// process is found; the window is then closed with WM_CLOSE and the process
// waited for. Every start keeps its standard output (trace.txt) and its
// standard error, where Wine writes its own messages (wine.txt), in its
// folder; the program files are removed after the run.
//
//   starts_counter.exe STARTS PARALLEL PELITRAVION_EXE ENGINE_DLL WORK_FOLDER
//
// Prints one line a start that opened no window, with its exit status and
// the first line of its trace, and last "result <failed> <starts>".
#include "bench/bench_process.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD kShowDeadlineMs = 60000;
constexpr DWORD kExitDeadlineMs = 30000;

enum class Stage { Free, Starting, Closing };

struct Slot {
    Stage stage = Stage::Free;
    int number = 0;
    std::string folder;
    PROCESS_INFORMATION info = {};
    double startedMs = 0;
    double closedMs = 0;
    bool opened = false;
};

struct Counts {
    int starts = 0;
    int failed = 0;
};

HANDLE InheritableFile(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string FirstLine(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    char buffer[512] = {};
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer - 1, &got, nullptr);
    CloseHandle(file);
    std::string text(buffer, got);
    return text.substr(0, text.find_first_of("\r\n"));
}

bool StartOne(Slot& slot, int number, const std::string& program, const std::string& engine,
              const std::string& work)
{
    char name[32];
    std::snprintf(name, sizeof name, "\\start-%04d", number);
    slot = Slot();
    slot.number = number;
    slot.folder = work + name;
    CreateDirectoryA(slot.folder.c_str(), nullptr);
    std::string copy = slot.folder + "\\Pelitravion.exe";
    if (!CopyFileA(program.c_str(), copy.c_str(), FALSE) ||
        !CopyFileA(engine.c_str(), (slot.folder + "\\node.dll").c_str(), FALSE)) {
        std::printf("start %d: could not copy the program, error %lu\n", number, GetLastError());
        return false;
    }
    HANDLE output = InheritableFile(slot.folder + "\\trace.txt");
    HANDLE errors = InheritableFile(slot.folder + "\\wine.txt");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    std::string commandLine = "\"" + copy + "\"";
    slot.startedMs = NowMs();
    BOOL started = CreateProcessA(copy.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  slot.folder.c_str(), &startup, &slot.info);
    CloseHandle(output);
    CloseHandle(errors);
    if (!started) {
        std::printf("start %d: CreateProcess failed, error %lu\n", number, GetLastError());
        return false;
    }
    slot.stage = Stage::Starting;
    return true;
}

void Finish(Slot& slot, Counts& counts, const char* how)
{
    DWORD status = 0;
    GetExitCodeProcess(slot.info.hProcess, &status);
    CloseHandle(slot.info.hThread);
    CloseHandle(slot.info.hProcess);
    ++counts.starts;
    if (!slot.opened) {
        ++counts.failed;
        std::printf("start %d: no window (%s), exit %lu after %.0f ms: %s\n", slot.number, how, status,
                    NowMs() - slot.startedMs, FirstLine(slot.folder + "\\trace.txt").c_str());
    } else if (status != 0) {
        std::printf("start %d: window, then exit %lu\n", slot.number, status);
    }
    std::fflush(stdout);
    DeleteFileA((slot.folder + "\\Pelitravion.exe").c_str());
    DeleteFileA((slot.folder + "\\node.dll").c_str());
    slot.stage = Stage::Free;
}

void Advance(Slot& slot, Counts& counts)
{
    const bool ended = WaitForSingleObject(slot.info.hProcess, 0) == WAIT_OBJECT_0;
    if (slot.stage == Stage::Starting) {
        if (HWND window = FindShownMainWindow(slot.info.dwProcessId, MainWindowLaidOut)) {
            slot.opened = true;
            PostMessageA(window, WM_CLOSE, 0, 0);
            slot.stage = Stage::Closing;
            slot.closedMs = NowMs();
            return;
        }
        if (ended) {
            Finish(slot, counts, "ended");
        } else if (NowMs() - slot.startedMs > kShowDeadlineMs) {
            TerminateProcess(slot.info.hProcess, 99);
            WaitForSingleObject(slot.info.hProcess, kExitDeadlineMs);
            Finish(slot, counts, "deadline");
        }
        return;
    }
    if (ended) {
        Finish(slot, counts, "ended");
    } else if (NowMs() - slot.closedMs > kExitDeadlineMs) {
        std::printf("start %d: window, still running %lu ms after WM_CLOSE\n", slot.number, kExitDeadlineMs);
        TerminateProcess(slot.info.hProcess, 99);
        WaitForSingleObject(slot.info.hProcess, kExitDeadlineMs);
        Finish(slot, counts, "killed");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: starts_counter STARTS PARALLEL PELITRAVION_EXE ENGINE_DLL WORK_FOLDER\n");
        return 2;
    }
    const int starts = std::atoi(argv[1]);
    const int parallel = std::atoi(argv[2]);
    const std::string program = argv[3];
    const std::string engine = argv[4];
    const std::string work = argv[5];
    CreateDirectoryA(work.c_str(), nullptr);
    if (starts <= 0 || parallel <= 0)
        return 2;

    std::vector<Slot> slots(parallel);
    Counts counts;
    int next = 1;
    int setupFailures = 0;
    const double begin = NowMs();
    // The first ones are all started before anything else happens, so that
    // they meet a prefix that none of them has warmed up yet.
    for (;;) {
        bool busy = false;
        for (Slot& slot : slots) {
            if (slot.stage == Stage::Free && next <= starts) {
                if (!StartOne(slot, next++, program, engine, work))
                    ++setupFailures;
            }
            busy = busy || slot.stage != Stage::Free;
        }
        if (!busy && next > starts)
            break;
        for (Slot& slot : slots) {
            if (slot.stage != Stage::Free)
                Advance(slot, counts);
        }
        Sleep(5);
    }
    std::printf("%d starts, %d at a time, in %.1f s\n", counts.starts, parallel, (NowMs() - begin) / 1000.0);
    std::printf("result %d %d\n", counts.failed + setupFailures, counts.starts + setupFailures);
    return 0;
}
