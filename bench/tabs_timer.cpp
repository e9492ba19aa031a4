// The cost of tabs on the probe engine: a fresh Pelitravion for each count
// N is sent N Add commands at once, timed until its tab control holds N
// items; then every tab's "X" button is pressed (front tab first, as the
// messages are queued at once) and timed until none is left.
//
//   tabs_timer.exe PELITRAVION_EXE REPEATS N [N ...]
//
// Prints one line a run and, last, "result <N> <open ms> <close ms>" lines
// with the medians over the repeats.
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: tabs_timer PELITRAVION_EXE REPEATS N [N ...]\n");
        return 2;
    }
    const std::string program = argv[1];
    const int repeats = std::atoi(argv[2]);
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
