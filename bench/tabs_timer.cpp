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
//   tabs_timer.exe --add PELITRAVION_EXE ROUNDS N [N ...]
//
// Times one Add as a user waits for it: in each round a fresh Pelitravion
// opens one tab and closes it (what only a run's first tab costs is left
// out), then is sent Add after Add, each when the last one is done, and
// the Add that makes tab N is timed from its posting until the page it
// opened is painted: the tab control holds N items, a window the Add made
// (the new view's, not its close button) is visible, the browser's UI
// thread has answered a message sent after that, and no window of the
// browser has any part left to paint (the tab row and its close buttons
// included), all of it still so 30 ms later. Prints one line a round and,
// last, "add <N> <min> <median> <max>" lines in milliseconds.
//
//   tabs_timer.exe --repaint EXE ROUNDS
//
// What one paint of the whole tab control costs the platform, whichever
// program holds it (the floor program, say): all of it is marked to be
// painted again, and that is timed until the program's UI thread has
// answered and no window of it has anything left to paint, as for an Add.
// (Under Wine's theme the pane's border is drawn by stretching an image
// over the whole pane: the cost grows with the window.)
// Prints "repaint <min> <median> <max>" in milliseconds.
//
// Another times single Adds one after the other, each from its post
// until the tab control holds the new item and neither it nor any window
// on it (pages, "X" buttons) waits to be painted:
//
//   tabs_timer.exe PELITRAVION_EXE REPEATS --each N
//
// Prints "add <k> <median ms>" for every k up to N, and last
// "result-each <N> <tab 1 ms> <tab N ms> <tab N / tab 1>".
#include "bench/bench_process.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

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


// Every window of the process: its top-level windows and all their
// descendants.
struct ProcessWindows {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM context)
{
    reinterpret_cast<ProcessWindows*>(context)->windows.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context)
{
    auto* found = reinterpret_cast<ProcessWindows*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == found->processId) {
        found->windows.push_back(window);
        EnumChildWindows(window, CollectChild, context);
    }
    return TRUE;
}

std::vector<HWND> WindowsOf(DWORD processId)
{
    ProcessWindows found = {processId, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

// Whether a window on the tab control is a tab's view: not its close
// button, nor the row's scroll arrows, made when the row first overflows.
bool IsView(HWND window)
{
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    return lstrcmpiA(className, "Button") != 0 && lstrcmpiA(className, UPDOWN_CLASSA) != 0;
}

// The windows made on the tab control since known was listed. A window
// made there goes to the bottom of its siblings, one given to it goes on
// top, so its children are taken from the top down and from the bottom up
// to the first known one, a question each; when that finds none, all the
// browser's windows are listed again.
std::vector<HWND> NewWindows(DWORD processId, HWND tabControl, const std::set<HWND>& known)
{
    std::vector<HWND> made;
    HWND child = GetWindow(tabControl, GW_CHILD);
    for (; child != nullptr && known.count(child) == 0; child = GetWindow(child, GW_HWNDNEXT))
        made.push_back(child);
    if (child != nullptr) {
        for (child = GetWindow(child, GW_HWNDLAST); child != nullptr && known.count(child) == 0;
             child = GetWindow(child, GW_HWNDPREV))
            made.push_back(child);
    }
    if (made.empty()) {
        for (HWND window : WindowsOf(processId)) {
            if (known.count(window) == 0)
                made.push_back(window);
        }
    }
    return made;
}

// Whether one of the windows made is a visible view.
bool NewViewShown(const std::vector<HWND>& made)
{
    return std::any_of(made.begin(), made.end(), [](HWND window) { return IsWindowVisible(window) && IsView(window); });
}

// Whether none of windows that shows has any part left to paint. Each
// question about another process's window is a round trip to the window
// server (about 0.2 ms each under Wine here), so a look ends at the first
// window found with something to paint, and that window (*pending) is
// asked first next time, then the others from the last listed, the last to
// paint; a window is asked whether it shows only when it has something to
// paint. So a look that finds paint still to come is short, and the first
// look that finds none starts soon after the last paint.
bool NothingLeftToPaint(const std::vector<HWND>& windows, std::size_t* pending)
{
    auto leftToPaint = [](HWND window) { return GetUpdateRect(window, nullptr, FALSE) && IsWindowVisible(window); };
    if (*pending < windows.size() && leftToPaint(windows[*pending]))
        return false;
    for (std::size_t index = windows.size(); index-- > 0;) {
        if (index != *pending && leftToPaint(windows[index])) {
            *pending = index;
            return false;
        }
    }
    return true;
}

// How long a state must hold to count as reached: a paint or a message
// still to come would have shown by then.
constexpr double kAtRestForMs = 30.0;

// An answer from the browser that takes longer than this was kept waiting
// by its UI thread at work, a paint perhaps that had already taken its
// update region when the last look was made.
constexpr double kBusyAnswerMs = 1.5;

// The time from start until the browser was at rest with count tabs (and
// stayed so for kAtRestForMs); negative when that did not come before the
// deadline. At rest: its tab control holds them, a new view made on it
// shows when newView is asked for, its UI thread has answered a message,
// and, after that, none of its visible windows has any part left to paint.
// Those are the windows known, listed before start, and the ones made
// since, found once the browser has answered with count tabs; all of them
// are listed again when the rest has held, and one still unknown starts
// the wait again. The rest counts from the start of the first look that
// found it, and starts again after an answer the browser was slow to give.
double WaitForRest(const BenchProcess& process, HWND mainWindow, HWND tabControl, const std::vector<HWND>& known,
                   bool newView, LRESULT count, double start)
{
    const double deadline = start + kTabsDeadlineMs;
    const DWORD processId = process.info.dwProcessId;
    std::vector<HWND> windows = known;
    std::size_t pending = 0;
    bool listed = !newView;
    double restingSince = -1.0;
    while (NowMs() < deadline) {
        const double askStart = NowMs();
        DWORD_PTR answer = 0;
        bool resting = TabItemCount(tabControl) == count &&
                       SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
        if (NowMs() - askStart > kBusyAnswerMs)
            restingSince = -1.0;
        if (resting && !listed) {
            const std::vector<HWND> made = NewWindows(processId, tabControl, {known.begin(), known.end()});
            listed = NewViewShown(made);
            if (listed)
                windows.insert(windows.end(), made.begin(), made.end());
        }
        // Asking the browser waits while its UI thread is busy: the look
        // starts once it has answered.
        const double lookStart = NowMs();
        resting = resting && listed && NothingLeftToPaint(windows, &pending);
        if (!resting) {
            restingSince = -1.0;
        } else if (restingSince < 0) {
            restingSince = lookStart;
        } else if (NowMs() - restingSince >= kAtRestForMs) {
            const std::vector<HWND> now = WindowsOf(processId);
            const std::set<HWND> looked(windows.begin(), windows.end());
            if (std::all_of(now.begin(), now.end(), [&looked](HWND window) { return looked.count(window) != 0; }))
                return restingSince - start;
            windows = now;
            restingSince = -1.0;
        }
        Sleep(1);
    }
    return -1.0;
}

// One Add, posted as the toolbar button posts it, timed until its page is
// painted; negative when it never was.
double TimeOneAdd(const BenchProcess& process, HWND mainWindow, HWND tabControl, LRESULT count)
{
    const std::vector<HWND> before = WindowsOf(process.info.dwProcessId);
    const double start = NowMs();
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kAddCommand, 0), 0);
    return WaitForRest(process, mainWindow, tabControl, before, true, count, start);
}

// One round: a fresh browser opens a tab and closes it again, so that what
// only the first tab of a run pays is not counted; then Adds up to the
// largest count, keeping the times of the Adds that make the counted tabs.
bool TimeAddsOnce(const std::string& program, const std::vector<int>& counts, std::vector<double>* times)
{
    BenchProcess process = StartProgram(program);
    if (!process.started)
        return false;
    HWND window = WaitForShownMainWindow(process, MainWindowLaidOut, kShowDeadlineMs);
    HWND tabControl = window ? GetDlgItem(window, kTabControlID) : nullptr;
    bool ok = tabControl != nullptr && TimeOneAdd(process, window, tabControl, 1) >= 0;
    if (ok) {
        const std::vector<HWND> before = WindowsOf(process.info.dwProcessId);
        PressButtons(CloseButtonsOf(tabControl));
        ok = WaitForRest(process, window, tabControl, before, false, 0, NowMs()) >= 0;
    }
    const int most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    for (int tab = 1; tab <= most && ok; ++tab) {
        const double ms = TimeOneAdd(process, window, tabControl, tab);
        ok = ms >= 0;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            if (counts[i] == tab)
                times[i].push_back(ms);
        }
    }
    CloseAndWait(process, window, kExitDeadlineMs);
    return ok;
}

int TimeRepaints(const std::string& program, int rounds)
{
    BenchProcess process = StartProgram(program);
    if (!process.started)
        return 1;
    HWND window = WaitForShownMainWindow(process, MainWindowLaidOut, kShowDeadlineMs);
    HWND tabControl = window ? GetDlgItem(window, kTabControlID) : nullptr;
    const std::vector<HWND> windows = WindowsOf(process.info.dwProcessId);
    bool ok = tabControl != nullptr && WaitForRest(process, window, tabControl, windows, false, 0, NowMs()) >= 0;
    std::vector<double> times;
    for (int round = 1; round <= rounds && ok; ++round) {
        const double start = NowMs();
        InvalidateRect(tabControl, nullptr, TRUE);
        const double ms = WaitForRest(process, window, tabControl, windows, false, 0, start);
        ok = ms >= 0;
        if (ok)
            times.push_back(ms);
    }
    CloseAndWait(process, window, kExitDeadlineMs);
    if (!ok || times.empty())
        return 1;
    const auto range = std::minmax_element(times.begin(), times.end());
    std::printf("repaint %.1f %.1f %.1f\n", *range.first, Median(times), *range.second);
    return 0;
}

int TimeAdds(const std::string& program, int rounds, const std::vector<int>& counts)
{
    std::vector<std::vector<double>> times(counts.size());
    int failures = 0;
    for (int round = 1; round <= rounds; ++round) {
        std::vector<std::vector<double>> these(counts.size());
        if (!TimeAddsOnce(program, counts, these.data())) {
            ++failures;
            std::printf("round %d: an Add was not painted\n", round);
            continue;
        }
        std::printf("round %d:", round);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            times[i].push_back(these[i].front());
            std::printf(" tab %d %.1f ms%s", counts[i], these[i].front(), i + 1 < counts.size() ? "," : "\n");
        }
        std::fflush(stdout);
    }
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (times[i].empty())
            continue;
        const auto range = std::minmax_element(times[i].begin(), times[i].end());
        std::printf("add %d %.1f %.1f %.1f\n", counts[i], *range.first, Median(times[i]), *range.second);
    }
    return failures == 0 ? 0 : 1;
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
    if (argc >= 5 && std::strcmp(argv[1], "--add") == 0) {
        std::vector<int> counts;
        for (int arg = 4; arg < argc; ++arg)
            counts.push_back(std::atoi(argv[arg]));
        return TimeAdds(argv[2], std::atoi(argv[3]), counts);
    }
    if (argc == 4 && std::strcmp(argv[1], "--repaint") == 0)
        return TimeRepaints(argv[2], std::atoi(argv[3]));
    if (argc < 4) {
        std::fprintf(stderr, "usage: tabs_timer PELITRAVION_EXE REPEATS N [N ...]\n"
                             "       tabs_timer --add PELITRAVION_EXE ROUNDS N [N ...]\n"
                             "       tabs_timer PELITRAVION_EXE REPEATS --each N\n"
                             "       tabs_timer --repaint EXE ROUNDS\n");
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
