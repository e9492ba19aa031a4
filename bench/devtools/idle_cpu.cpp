// Idle processor use: a fresh Pelitravion opens TABS tabs on small static
// pages served here (no script, no animation), as a user opens them (Add,
// the address typed, GO), waits until they are loaded and a settling time
// has passed, and then sits untouched for SECONDS. Over that time it adds
// up the processor time of the browser's Wine process and, when its engine
// started a Chromium, of every process of Chromium's process group. Not a
// test: it prints figures.
//
//   devtools_idle_cpu.exe PELITRAVION_EXE SECONDS TABS
//
// With the probe engine beside the program there is no Chromium and no
// page title: a tab counts as open once the tab control holds it. Prints
// what it did and, last, "idle <browser %> <Chromium %> <Chromium
// processes>", percentages of one processor, "-" where there is no
// Chromium.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "bench/bench_process.h"
#include "engines/devtools/whole_file.h"
#include "tests/engine/support/chromium_process.h"
#include "tests/support/main_window_search.h"
#include "tests/support/waiting.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kAddCommand = 5103;
constexpr int kGoButtonID = 1002;
constexpr int kAddressBoxID = 1001;
constexpr int kTabControlID = 1003;
constexpr DWORD kStartDeadlineMs = 30000;
constexpr DWORD kPageDeadlineMs = 20000;
// Time for what loading set going (last frames, the engine's own clean-up)
// to end before the idle time is measured.
constexpr DWORD kSettleMs = 3000;
// Linux counts processor time in ticks of 1/100 s.
constexpr double kTicksASecond = 100.0;

int TabCount(HWND mainWindow) { return static_cast<int>(TabItemCount(GetDlgItem(mainWindow, kTabControlID))); }

std::string Lowered(std::string path)
{
    for (char& c : path)
        c = static_cast<char>(c == '/' ? '\\' : std::tolower(static_cast<unsigned char>(c)));
    std::size_t drive = path.find(':');
    return drive == std::string::npos ? path : path.substr(drive + 1);
}

// The browser's Unix process: the one whose command line names its program.
int BrowserUnixPid(const std::string& program)
{
    const std::string wanted = Lowered(program);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int browser = 0;
    do {
        char* end = nullptr;
        long pid = std::strtol(found.cFileName, &end, 10);
        if (pid <= 0 || end == nullptr || *end != '\0')
            continue;
        std::string line = devtools::ReadWholeFile("Z:\\proc\\" + std::to_string(pid) + "\\cmdline");
        std::string first = Lowered(line.substr(0, line.find('\0')));
        if (first.size() >= wanted.size() && first.compare(first.size() - wanted.size(), wanted.size(), wanted) == 0)
            browser = static_cast<int>(pid);
    } while (browser == 0 && FindNextFileA(search, &found));
    FindClose(search);
    return browser;
}

// The Chromium that the engine in process processId started and that has
// connected, or 0. A run folder left by an earlier browser that had the
// same Windows process id may still be there, being cleared away with its
// Chromium: only a folder whose Chromium lives counts.
int LiveChromiumOf(DWORD processId)
{
    const std::string pattern = "Z:\\tmp\\pelitravion-devtools-w" + std::to_string(processId) + "-*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int chromium = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        const std::string folder = std::string("Z:\\tmp\\") + found.cFileName;
        const int pid = ChromiumPidIn(folder);
        if (UnixProcessExists(pid) && GetFileAttributesA((folder + "\\connected").c_str()) != INVALID_FILE_ATTRIBUTES)
            chromium = pid;
    } while (chromium == 0 && FindNextFileA(search, &found));
    FindClose(search);
    return chromium;
}

// The processor ticks of each living process of the group.
std::map<int, long long> TicksOfGroup(int group)
{
    std::map<int, long long> ticks;
    for (const UnixProcess& process : ProcessesOfGroup(group)) {
        long long used = CpuTicksOf(process.pid);
        if (used >= 0)
            ticks[process.pid] = used;
    }
    return ticks;
}

// What the group used between two readings: a process there both times
// counts its difference, one that came in between all it used.
long long TicksBetween(const std::map<int, long long>& before, const std::map<int, long long>& after)
{
    long long used = 0;
    for (const auto& process : after) {
        auto earlier = before.find(process.first);
        used += earlier == before.end() ? process.second : process.second - earlier->second;
    }
    return used;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: devtools_idle_cpu PELITRAVION_EXE SECONDS TABS\n");
        return 2;
    }
    const std::string program = argv[1];
    const double seconds = std::atof(argv[2]);
    const int tabs = std::atoi(argv[3]);
    PageServer server;
    for (int tab = 1; tab <= tabs; ++tab)
        server.Add("/static" + std::to_string(tab), "<title>Static " + std::to_string(tab) +
                                                        "</title><h1>Static " + std::to_string(tab) +
                                                        "</h1><p>A small page that does nothing.</p>");
    if (!server.Start()) {
        std::printf("no page server\n");
        return 1;
    }

    BenchProcess process = StartProgram(program);
    if (!process.started) {
        std::printf("the browser did not start\n");
        return 1;
    }
    HWND mainWindow = nullptr;
    WaitUntil([&] { return (mainWindow = FindVisibleMainWindow(process.info.dwProcessId)) != nullptr; },
            kStartDeadlineMs);
    if (mainWindow == nullptr) {
        std::printf("no main window\n");
        CloseAndWait(process, nullptr, kPageDeadlineMs);
        return 1;
    }
    // The built-in engine keeps a run folder with Chromium's id; the probe
    // engine instead writes its log beside the program.
    const std::string probeLog = program.substr(0, program.find_last_of("\\/") + 1) + "probe.log";
    WaitUntil([&] {
        return !RunFolderOf(process.info.dwProcessId).empty() ||
               GetFileAttributesA(probeLog.c_str()) != INVALID_FILE_ATTRIBUTES;
    }, kStartDeadlineMs);
    const bool builtIn = !RunFolderOf(process.info.dwProcessId).empty();
    int chromium = 0;
    if (builtIn)
        WaitUntil([&] { return (chromium = LiveChromiumOf(process.info.dwProcessId)) > 0; }, kStartDeadlineMs);
    const int browser = BrowserUnixPid(program);

    bool opened = browser > 0 && (!builtIn || chromium > 0);
    for (int tab = 1; tab <= tabs && opened; ++tab) {
        PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kAddCommand, 0), 0);
        opened = WaitUntil([&] { return TabCount(mainWindow) == tab; }, kPageDeadlineMs);
        const std::string address = server.Address("/static" + std::to_string(tab));
        SendMessageA(GetDlgItem(mainWindow, kAddressBoxID), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
        PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(mainWindow, kGoButtonID)));
        if (opened && builtIn) {
            const std::string title = "Static " + std::to_string(tab);
            opened = WaitUntil([&] { return TextOf(mainWindow) == title; }, kPageDeadlineMs);
        }
    }
    if (!opened) {
        std::printf("only %d of %d tabs opened (browser process %d, Chromium %d)\n", TabCount(mainWindow), tabs,
                    browser, chromium);
        CloseAndWait(process, mainWindow, kPageDeadlineMs);
        return 1;
    }
    std::printf("%d tabs open on static pages (%s); %u ms to settle, then %.0f s untouched\n", tabs,
                builtIn ? "built-in engine" : "probe engine", static_cast<unsigned>(kSettleMs), seconds);
    std::fflush(stdout);
    Sleep(kSettleMs);

    const std::map<int, long long> groupBefore = TicksOfGroup(chromium);
    const long long browserBefore = CpuTicksOf(browser);
    const double start = NowMs();
    Sleep(static_cast<DWORD>(seconds * 1000.0));
    const long long browserAfter = CpuTicksOf(browser);
    const std::map<int, long long> groupAfter = TicksOfGroup(chromium);
    const double elapsed = (NowMs() - start) / 1000.0;
    CloseAndWait(process, mainWindow, kPageDeadlineMs);
    if (browserBefore < 0 || browserAfter < 0) {
        std::printf("the browser's processor time could not be read\n");
        return 1;
    }

    const double browserPercent = (browserAfter - browserBefore) / kTicksASecond / elapsed * 100.0;
    std::printf("browser: %lld ticks of 1/100 s in %.1f s\n", browserAfter - browserBefore, elapsed);
    if (builtIn && (groupBefore.empty() || groupAfter.empty())) {
        std::printf("Chromium's processes were not found\n");
        std::printf("idle %.2f - -\n", browserPercent);
    } else if (builtIn) {
        const long long used = TicksBetween(groupBefore, groupAfter);
        std::printf("Chromium: %lld ticks in %zu processes\n", used, groupAfter.size());
        std::printf("idle %.2f %.2f %zu\n", browserPercent, used / kTicksASecond / elapsed * 100.0,
                    groupAfter.size());
    } else {
        std::printf("idle %.2f - -\n", browserPercent);
    }
    return 0;
}
