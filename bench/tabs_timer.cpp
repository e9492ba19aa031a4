// The cost of tabs on the probe engine: a fresh Pelitravion for each count
// N is sent N Add commands at once, timed until its tab control holds N
// items; then every tab's "X" button is pressed (front tab first, as the
// messages are queued at once) and timed until none is left.
//
//   tabs_timer.exe PELITRAVION_EXE REPEATS N [N ...]
//
// Prints one line a run and, last, "result <N> <open ms> <close ms>" lines
// with the medians over the repeats.
//
// A second mode times single Adds one after the other, each from its post
// until the tab control holds the new item and neither it nor any window
// on it (pages, "X" buttons) waits to be painted:
//
//   tabs_timer.exe PELITRAVION_EXE REPEATS --each N
//
// Prints "add <k> <median ms>" for every k up to N, and last
// "result-each <N> <tab 1 ms> <tab N ms> <tab N / tab 1>".
#include "bench/bench_process.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTabControlID = 1003;
constexpr WORD kAddCommand = 5103;
constexpr DWORD kShowDeadlineMs = 30000;
constexpr DWORD kExitDeadlineMs = 30000;
constexpr double kTabsDeadlineMs = 300000.0;

bool HasTabControl(HWND window) { return GetDlgItem(window, kTabControlID) != nullptr; }

// Polls until the tab control holds count items; false at the deadline.
bool WaitForItemCount(HWND tabControl, LRESULT count)
{
    const double deadline = NowMs() + kTabsDeadlineMs;
    while (NowMs() < deadline) {
        if (TabItemCount(tabControl) == count)
            return true;
        Sleep(2);
    }
    return false;
}

struct TabsRun {
    bool ok = false;
    double openMs = 0;
    double closeMs = 0;
};

TabsRun TimeTabs(const std::string& program, int count)
{
    TabsRun run;
    BenchProcess process = StartProgram(program);
    if (!process.started)
        return run;
    HWND window = WaitForShownMainWindow(process, HasTabControl, kShowDeadlineMs);
    HWND tabControl = window ? GetDlgItem(window, kTabControlID) : nullptr;
    if (tabControl != nullptr) {
        const double openStart = NowMs();
        for (int tab = 0; tab < count; ++tab)
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(kAddCommand, 0), 0);
        bool opened = WaitForItemCount(tabControl, count);
        run.openMs = NowMs() - openStart;

        const std::vector<HWND> closeButtons = CloseButtonsOf(tabControl);
        const double closeStart = NowMs();
        PressButtons(closeButtons);
        bool closed = WaitForItemCount(tabControl, 0);
        run.closeMs = NowMs() - closeStart;
        run.ok = opened && closed && static_cast<int>(closeButtons.size()) == count;
        if (!run.ok)
            std::printf("N=%d: opened %d, %d close buttons, closed %d\n", count, opened,
                        static_cast<int>(closeButtons.size()), closed);
    }
    CloseAndWait(process, window, kExitDeadlineMs);
    return run;
}

// Whether the window or any window on it still has something to paint.
bool WaitsToPaint(HWND window)
{
    RECT update = {};
    if (GetUpdateRect(window, &update, FALSE))
        return true;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && WaitsToPaint(child))
            return true;
    }
    return false;
}

// Polls until the tab control holds count items and all of it is painted;
// false at the deadline.
bool WaitForPaintedItem(HWND tabControl, LRESULT count)
{
    const double deadline = NowMs() + kTabsDeadlineMs;
    while (NowMs() < deadline) {
        if (TabItemCount(tabControl) == count && !WaitsToPaint(tabControl))
            return true;
        Sleep(1);
    }
    return false;
}

// One program, count Adds one after the other; the time of each, or an
// empty list when one did not open.
std::vector<double> TimeEachAdd(const std::string& program, int count)
{
    std::vector<double> times;
    BenchProcess process = StartProgram(program);
    if (!process.started)
        return times;
    HWND window = WaitForShownMainWindow(process, HasTabControl, kShowDeadlineMs);
    HWND tabControl = window ? GetDlgItem(window, kTabControlID) : nullptr;
    if (tabControl != nullptr && WaitForPaintedItem(tabControl, 0)) {
        for (int tab = 1; tab <= count; ++tab) {
            const double start = NowMs();
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(kAddCommand, 0), 0);
            if (!WaitForPaintedItem(tabControl, tab)) {
                times.clear();
                break;
            }
            times.push_back(NowMs() - start);
        }
    }
    CloseAndWait(process, window, kExitDeadlineMs);
    return times;
}

int TimeEachAddMode(const std::string& program, int repeats, int count)
{
    std::vector<std::vector<double>> byTab(count);
    int failures = 0;
    for (int repeat = 1; repeat <= repeats; ++repeat) {
        std::vector<double> times = TimeEachAdd(program, count);
        if (static_cast<int>(times.size()) != count) {
            ++failures;
            std::printf("run %d: the Adds did not all open and paint\n", repeat);
            continue;
        }
        for (int tab = 0; tab < count; ++tab)
            byTab[tab].push_back(times[tab]);
        std::printf("run %d: tab 1 %.1f ms, tab %d %.1f ms\n", repeat, times.front(), count, times.back());
        std::fflush(stdout);
    }
    for (int tab = 0; tab < count; ++tab)
        std::printf("add %d %.1f\n", tab + 1, Median(byTab[tab]));
    const double first = Median(byTab.front());
    const double last = Median(byTab.back());
    std::printf("result-each %d %.1f %.1f %.2f\n", count, first, last, first > 0 ? last / first : 0.0);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: tabs_timer PELITRAVION_EXE REPEATS N [N ...]\n");
        return 2;
    }
    const std::string program = argv[1];
    const int repeats = std::atoi(argv[2]);
    if (std::strcmp(argv[3], "--each") == 0 && argc == 5)
        return TimeEachAddMode(program, repeats, std::atoi(argv[4]));
    int failures = 0;
    for (int arg = 3; arg < argc; ++arg) {
        const int count = std::atoi(argv[arg]);
        std::vector<double> openTimes;
        std::vector<double> closeTimes;
        for (int repeat = 1; repeat <= repeats; ++repeat) {
            TabsRun run = TimeTabs(program, count);
            if (!run.ok) {
                ++failures;
                continue;
            }
            openTimes.push_back(run.openMs);
            closeTimes.push_back(run.closeMs);
            std::printf("N=%d run %d: open %.1f ms, close %.1f ms\n", count, repeat, run.openMs, run.closeMs);
            std::fflush(stdout);
        }
        std::printf("result %d %.1f %.1f\n", count, Median(openTimes), Median(closeTimes));
    }
    return failures == 0 ? 0 : 1;
}
