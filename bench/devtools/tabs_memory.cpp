// Measures what open tabs cost on the built-in engine: for each count N a
// fresh Pelitravion opens N tabs on a small page served here, then closes
// them again. At no tab, at N tabs and after closing them it counts the
// processes of the engine's Chromium (its process group, whose leader's id
// the engine keeps in its run folder) and adds up their memory (Pss from
// smaps_rollup, RSS where that cannot be read), and the browser's own Wine
// process beside them. Not a test: it prints figures.
//
//   devtools_tabs_memory.exe PELITRAVION_EXE N [N ...]
//
// Prints a table, then "result <N> <phase> <processes> <Chromium MB>
// <browser MB>" lines, phase being "none", "open" or "closed".
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "bench/bench_process.h"
#include "bench/devtools/unix_memory.h"
#include "tests/engine/support/chromium_process.h"
#include "tests/support/main_window_search.h"
#include "tests/support/waiting.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kAddCommand = 5103;
constexpr int kGoButtonID = 1002;
constexpr int kAddressBoxID = 1001;
constexpr int kTabControlID = 1003;
constexpr DWORD kStartDeadlineMs = 30000;
constexpr DWORD kPageDeadlineMs = 20000;
constexpr DWORD kSettleDeadlineMs = 20000;
// Chromium's process count and memory have settled when they stay put this long.
constexpr DWORD kSettledForMs = 1500;
constexpr double kKiBInMB = 1024.0;

struct Measure {
    int processes = 0;
    long chromiumKiB = 0;
    long browserKiB = 0;
    bool proportional = true;   // false when any figure is RSS
};

Measure Take(int chromiumGroup, int browserPid)
{
    Measure measure;
    for (int pid : AllProcessIds()) {
        if (ProcessGroupOf(pid) != chromiumGroup)
            continue;
        ProcessMemory memory = MemoryOf(pid);
        ++measure.processes;
        measure.chromiumKiB += memory.kib;
        measure.proportional = measure.proportional && memory.proportional;
    }
    if (browserPid > 0) {
        ProcessMemory memory = MemoryOf(browserPid);
        measure.browserKiB = memory.kib;
        measure.proportional = measure.proportional && memory.proportional;
    }
    return measure;
}

// Waits until there are at most processesAtMost processes and their count
// and memory (to within 2 %) have stayed put for kSettledForMs, or the
// deadline passes; the last measure either way.
Measure TakeSettled(int chromiumGroup, int browserPid, int processesAtMost = INT_MAX)
{
    const DWORD start = GetTickCount();
    Measure last = Take(chromiumGroup, browserPid);
    DWORD steadySince = GetTickCount();
    while (GetTickCount() - start < kSettleDeadlineMs) {
        Sleep(100);
        Measure now = Take(chromiumGroup, browserPid);
        long change = std::labs(now.chromiumKiB - last.chromiumKiB);
        bool steady = now.processes == last.processes && change * 50 <= last.chromiumKiB;
        if (!steady || now.processes > processesAtMost)
            steadySince = GetTickCount();
        last = now;
        if (GetTickCount() - steadySince >= kSettledForMs)
            break;
    }
    return last;
}

int TabCount(HWND mainWindow)
{
    return static_cast<int>(TabItemCount(GetDlgItem(mainWindow, kTabControlID)));
}

// A tab added with the toolbar's Add, then the address typed and GO, as a
// user opens one; true once the page's title is the caption.
bool OpenTab(HWND mainWindow, const std::string& address, const std::string& title, int tabsBefore)
{
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kAddCommand, 0), 0);
    if (!WaitUntil([&] { return TabCount(mainWindow) == tabsBefore + 1; }, kPageDeadlineMs))
        return false;
    HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
    SendMessageA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(mainWindow, kGoButtonID)));
    return WaitUntil([&] { return TextOf(mainWindow) == title; }, kPageDeadlineMs);
}

// Every tab's "X" pressed; true once none is left.
bool CloseTabs(HWND mainWindow)
{
    PressButtons(CloseButtonsOf(GetDlgItem(mainWindow, kTabControlID)));
    return WaitUntil([&] { return TabCount(mainWindow) == 0; }, kPageDeadlineMs);
}

struct Run {
    int tabs = 0;
    bool ok = false;
    Measure none, open, closed;
};

Run MeasureTabs(const std::string& program, PageServer& server, int tabs)
{
    Run run;
    run.tabs = tabs;
    BenchProcess process = StartProgram(program);
    if (!process.started) {
        std::printf("N=%d: the browser did not start\n", tabs);
        return run;
    }
    HWND mainWindow = nullptr;
    WaitUntil([&] { return (mainWindow = FindVisibleMainWindow(process.info.dwProcessId)) != nullptr; },
            kStartDeadlineMs);
    int chromium = 0;
    // Chromium starts beside the main window; it is there to measure once
    // it holds its ends of the pipes.
    WaitUntil([&] {
        const std::string folder = RunFolderOf(process.info.dwProcessId);
        return (chromium = ChromiumPidIn(folder)) > 0 &&
               GetFileAttributesA((folder + "\\connected").c_str()) != INVALID_FILE_ATTRIBUTES;
    }, kStartDeadlineMs);
    const int browser = UnixPidOfProgram(program);
    if (mainWindow == nullptr || chromium == 0) {
        std::printf("N=%d: no main window or no Chromium\n", tabs);
        CloseAndWait(process, mainWindow, kPageDeadlineMs);
        return run;
    }
    if (browser == 0)
        std::printf("N=%d: the browser's Unix process was not found; its memory is left out\n", tabs);

    run.none = TakeSettled(chromium, browser);
    bool opened = true;
    for (int tab = 0; tab < tabs && opened; ++tab) {
        const std::string path = "/tab" + std::to_string(tab + 1);
        opened = OpenTab(mainWindow, server.Address(path), "Tab " + std::to_string(tab + 1), tab);
    }
    if (!opened) {
        std::printf("N=%d: only %d tabs opened\n", tabs, TabCount(mainWindow));
    } else {
        run.open = TakeSettled(chromium, browser);
        bool closed = CloseTabs(mainWindow);
        // Closed tabs' renderers take a moment to end.
        run.closed = TakeSettled(chromium, browser, run.none.processes);
        run.ok = closed;
        if (!closed)
            std::printf("N=%d: %d tabs left after closing\n", tabs, TabCount(mainWindow));
    }
    CloseAndWait(process, mainWindow, kPageDeadlineMs);
    return run;
}

double MB(long kib) { return kib / kKiBInMB; }

void PrintRow(const char* tabs, const char* processes, const char* chromiumMB, const char* browserMB,
              const char* perTab)
{
    std::printf("| %-22s | %9s | %11s | %10s | %12s |\n", tabs, processes, chromiumMB, browserMB, perTab);
}

void PrintMeasure(const std::string& label, const Measure& measure, const Measure& none, int tabs)
{
    char processes[16], chromiumMB[16], browserMB[16], perTab[32] = "";
    std::snprintf(processes, sizeof processes, "%d", measure.processes);
    std::snprintf(chromiumMB, sizeof chromiumMB, "%.1f", MB(measure.chromiumKiB));
    std::snprintf(browserMB, sizeof browserMB, "%.1f", MB(measure.browserKiB));
    if (tabs > 0)
        std::snprintf(perTab, sizeof perTab, "%.1f",
                      MB(measure.chromiumKiB + measure.browserKiB - none.chromiumKiB - none.browserKiB) / tabs);
    PrintRow(label.c_str(), processes, chromiumMB, browserMB, perTab);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: devtools_tabs_memory PELITRAVION_EXE N [N ...]\n");
        return 2;
    }
    const std::string program = argv[1];
    PageServer server;
    int most = 0;
    for (int arg = 2; arg < argc; ++arg)
        most = std::max(most, std::atoi(argv[arg]));
    // A small page with a little script and style, as most pages have.
    for (int tab = 1; tab <= most; ++tab)
        server.Add("/tab" + std::to_string(tab),
                   "<title>Tab " + std::to_string(tab) + "</title><style>body{font:16px sans-serif}</style>"
                   "<h1>Tab " + std::to_string(tab) + "</h1><p>A small page.</p>"
                   "<script>document.body.appendChild(document.createTextNode(new Date()))</script>");
    if (!server.Start()) {
        std::printf("no page server\n");
        return 1;
    }

    std::vector<Run> runs;
    for (int arg = 2; arg < argc; ++arg) {
        Run run = MeasureTabs(program, server, std::atoi(argv[arg]));
        if (run.ok)
            runs.push_back(run);
        std::fflush(stdout);
    }

    bool proportional = true;
    PrintRow("tabs", "processes", "Chromium MB", "browser MB", "MB a tab");
    PrintRow("----------------------", "---------", "-----------", "----------", "------------");
    for (const Run& run : runs) {
        PrintMeasure("0 (N=" + std::to_string(run.tabs) + ", before)", run.none, run.none, 0);
        PrintMeasure(std::to_string(run.tabs) + " open", run.open, run.none, run.tabs);
        PrintMeasure(std::to_string(run.tabs) + " closed again", run.closed, run.none, 0);
        proportional = proportional && run.none.proportional && run.open.proportional && run.closed.proportional;
    }
    std::printf("note: memory is %s; MB a tab is what the N open tabs add to Chromium and the browser, over N\n",
                proportional ? "Pss, shared pages split among the processes that map them"
                             : "RSS for some processes, where Pss could not be read");
    for (const Run& run : runs) {
        const Measure* phases[] = {&run.none, &run.open, &run.closed};
        const char* names[] = {"none", "open", "closed"};
        for (int phase = 0; phase < 3; ++phase)
            std::printf("result %d %s %d %.1f %.1f\n", run.tabs, names[phase], phases[phase]->processes,
                        MB(phases[phase]->chromiumKiB), MB(phases[phase]->browserKiB));
    }
    return runs.size() == static_cast<std::size_t>(argc - 2) ? 0 : 1;
}
