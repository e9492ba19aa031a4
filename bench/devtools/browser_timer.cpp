// What a user waits for in the browser on the built-in engine, measured
// from outside the browser as a user sees it: the page's colour on the
// screen in the middle of its view.
//
//   devtools_browser_timer.exe probe=PELITRAVION_EXE builtin=PELITRAVION_EXE
//                              [rounds=N] [tab_rounds=N] [tabs=N] [clicks=N]
//   devtools_browser_timer.exe builtin=PELITRAVION_EXE only=clicks [clicks=N]
//   devtools_browser_timer.exe probe=PELITRAVION_EXE builtin=PELITRAVION_EXE only=launches [rounds=N]
//
// probe names the browser beside the probe engine, builtin the one beside
// the built-in engine, each in a folder of its own. Measured:
// - launch to the main window visible and laid out, the two in
//   alternation; for the built-in one then an address typed the moment the
//   window shows, and launch to that page painted;
// - GO to the page painted, pages of two colours in turn;
// - a click in the page (a press and release posted to the page's window)
//   to the page's new colour on the screen;
// - Add (then the address and GO) to the page painted at every tab of a
//   fresh browser, at tab 1 and at the last, and the browser's own memory
//   (Pss of its Unix process) with one tab and with all, the difference
//   over the hidden tabs.
// Prints "view WxH" (the page's size) and "result <name> <min> <median>
// <max> <mean> <rounds>" lines, in ms and MiB. With only=clicks it starts
// one browser, measures its clicks alone and prints each as a "sample
// click-to-paint <ms>" line too, so that a script can take clicks in turn
// with the yardstick's while the machine's load changes; only=launches
// does the same with the launches.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "bench/bench_process.h"
#include "bench/devtools/bench_pages.h"
#include "bench/devtools/figures.h"
#include "bench/devtools/unix_memory.h"
#include "tests/engine/support/chromium_process.h"
#include "tests/support/control_ids.h"
#include "tests/support/waiting.h"
#include "tests/support/window_text.h"

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kShowDeadlineMs = 30000;
constexpr DWORD kPaintDeadlineMs = 20000;
constexpr DWORD kTabDeadlineMs = 10000;
constexpr DWORD kExitDeadlineMs = 15000;
constexpr DWORD kGoneDeadlineMs = 10000;
// The browser's memory has settled when it stays within 1 % this long.
constexpr DWORD kSettledForMs = 1000;
constexpr DWORD kSettleDeadlineMs = 10000;
constexpr double kIdleAnswerMs = 20;
constexpr double kIdleForMs = 1000;

// The current tab's view: the visible child of the tab control that is not
// a close button.
HWND VisiblePage(HWND mainWindow)
{
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);
    HWND page = nullptr;
    for (HWND child = GetWindow(tabControl, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && lstrcmpiA(ClassName(child).c_str(), "Button") != 0)
            page = child;
    }
    return page;
}

COLORREF PageColour(HWND mainWindow)
{
    HWND page = VisiblePage(mainWindow);
    RECT area = {};
    if (page == nullptr || !GetWindowRect(page, &area) || area.right <= area.left)
        return CLR_INVALID;
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
    ReleaseDC(nullptr, screen);
    return colour;
}

// Polls about every millisecond: the wait is part of what is timed.
bool PaintedIn(HWND mainWindow, COLORREF colour, DWORD deadlineMs)
{
    return WaitUntil([&] { return LooksLike(PageColour(mainWindow), colour); }, deadlineMs, 1);
}

int TabCount(HWND mainWindow) { return static_cast<int>(TabItemCount(GetDlgItem(mainWindow, kTabControlID))); }

void PostCommand(HWND mainWindow, int id)
{
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// Every tab closed with its "X", as a user closes them; true once none is left.
bool CloseTabs(HWND mainWindow)
{
    PressButtons(CloseButtonsOf(GetDlgItem(mainWindow, kTabControlID)));
    return WaitUntil([&] { return TabCount(mainWindow) == 0; }, kTabDeadlineMs);
}

// As a user does: the address put into the box, then GO.
void Go(HWND mainWindow, const std::string& address)
{
    HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
    SendMessageA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(mainWindow, kGoButtonID)));
}

// A browser of ours, running; closed as a user closes it, and its Chromium
// seen gone with it.
class Browser {
public:
    explicit Browser(const std::string& program) : program_(program) {}
    ~Browser() { Close(); }

    // Started; the time from just before the start to its window shown
    // and laid out, or negative when none showed.
    double Start()
    {
        const double start = NowMs();
        process_ = StartProgram(program_);
        if (!process_.started)
            return -1;
        window_ = WaitForShownMainWindow(process_, MainWindowLaidOut, kShowDeadlineMs);
        return window_ != nullptr ? NowMs() - start : -1;
    }

    void Close()
    {
        if (!process_.started)
            return;
        if (runFolder_.empty())
            runFolder_ = RunFolderOf(process_.info.dwProcessId);
        if (!CloseAndWait(process_, window_, kExitDeadlineMs))
            std::printf("the browser did not end when closed\n");
        window_ = nullptr;
        // The engine's Chromium ends with the browser, and its folder with it.
        if (!runFolder_.empty() &&
            !WaitUntil([&] { return GetFileAttributesA(runFolder_.c_str()) == INVALID_FILE_ATTRIBUTES; },
                       kGoneDeadlineMs, 20))
            std::printf("Chromium's run folder %s is still there\n", runFolder_.c_str());
        runFolder_.clear();
    }

    HWND Window() const { return window_; }
    const std::string& Program() const { return program_; }

private:
    std::string program_;
    BenchProcess process_;
    HWND window_ = nullptr;
    std::string runFolder_;
};

// The browser's own memory in MiB once it has settled, or negative.
double SettledMemory(int pid)
{
    if (pid <= 0)
        return -1;
    const DWORD start = GetTickCount();
    long last = MemoryOf(pid).kib;
    DWORD steadySince = GetTickCount();
    while (GetTickCount() - start < kSettleDeadlineMs && GetTickCount() - steadySince < kSettledForMs) {
        Sleep(100);
        const long now = MemoryOf(pid).kib;
        if (std::labs(now - last) * 100 > last)
            steadySince = GetTickCount();
        last = now;
    }
    return last / 1024.0;
}

struct Settings {
    std::string probe;
    std::string builtin;
    int rounds;
    int tabRounds;
    int tabs;
    int clicks;
    int warmUpClicks = 0;   // clicks before those measured, not counted
};

void MeasureLaunches(const Settings& settings, PageServer& server, Figures& probeShown, Figures& shown,
                     Figures& painted)
{
    // Round 0 only brings the files of both into the cache.
    for (int round = 0; round <= settings.rounds; ++round) {
        {
            Browser probe(settings.probe);
            const double ms = probe.Start();
            if (ms < 0)
                std::printf("launch round %d: the probe browser showed no window\n", round);
            else if (round > 0)
                probeShown.Add(ms);
        }
        Browser browser(settings.builtin);
        const double start = NowMs();
        const double ms = browser.Start();
        if (ms < 0) {
            std::printf("launch round %d: the browser showed no window\n", round);
            continue;
        }
        Go(browser.Window(), server.Address("/a"));
        const bool seen = PaintedIn(browser.Window(), kColourA, kPaintDeadlineMs);
        const double paintedMs = NowMs() - start;
        if (!seen) {
            std::printf("launch round %d: the page was not painted\n", round);
            continue;
        }
        if (round == 0) {
            RECT area = {};
            GetClientRect(VisiblePage(browser.Window()), &area);
            std::printf("view %ldx%ld\n", area.right, area.bottom);
            continue;
        }
        shown.Add(ms);
        painted.Add(paintedMs);
        std::printf("launch round %d: window %.1f ms, page painted %.1f ms\n", round, ms, paintedMs);
        std::fflush(stdout);
    }
}

// Whether the browser's thread has settled: it answered within kIdleAnswerMs
// for kIdleForMs in a row. Closing a tab keeps it busy for a while after
// the tab is gone.
bool Idle(HWND mainWindow)
{
    double since = NowMs();
    return WaitUntil([&] {
        const double asked = NowMs();
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSettleDeadlineMs, &answer) ||
            NowMs() - asked > kIdleAnswerMs)
            since = NowMs();
        return NowMs() - since >= kIdleForMs;
    }, kSettleDeadlineMs, 50);
}

// A page loaded first, so Chromium is there and warm; its tab closed again
// when leaveNoTab, and the browser let settle.
bool WarmUp(Browser& browser, PageServer& server, bool leaveNoTab)
{
    Go(browser.Window(), server.Address("/b"));
    if (!PaintedIn(browser.Window(), kColourB, kPaintDeadlineMs))
        return false;
    return !leaveNoTab || (CloseTabs(browser.Window()) && Idle(browser.Window()));
}

void MeasureGo(const Settings& settings, PageServer& server, Browser& browser, Figures& go)
{
    for (int round = 0; round < settings.rounds; ++round) {
        const bool a = round % 2 == 0;
        const double start = NowMs();
        Go(browser.Window(), server.Address(a ? "/a" : "/b"));
        if (!PaintedIn(browser.Window(), a ? kColourA : kColourB, kPaintDeadlineMs)) {
            std::printf("GO round %d: the page was not painted\n", round);
            continue;
        }
        go.Add(NowMs() - start);
    }
}

// The page a press turns from black to white and back, pressed in its middle.
void MeasureClicks(const Settings& settings, PageServer& server, Browser& browser, Figures& clicks)
{
    Go(browser.Window(), server.Address("/click"));
    if (!PaintedIn(browser.Window(), RGB(0, 0, 0), kPaintDeadlineMs)) {
        std::printf("click page: not painted\n");
        return;
    }
    for (int click = 0; click < settings.warmUpClicks + settings.clicks; ++click) {
        HWND page = VisiblePage(browser.Window());
        RECT area = {};
        GetClientRect(page, &area);
        const LPARAM middle = MAKELPARAM(area.right / 2, area.bottom / 2);
        // The page's window is found before the click and only its middle
        // pixel looked at, again and again: finding the window takes over a
        // millisecond of questions to the browser's windows, a pixel 0.06
        // ms, and the yardstick sees its frame the moment it arrives.
        POINT onScreen = {area.right / 2, area.bottom / 2};
        ClientToScreen(page, &onScreen);
        HDC screen = GetDC(nullptr);
        const bool wasBright = Bright(GetPixel(screen, onScreen.x, onScreen.y));
        const double start = NowMs();
        PostMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        PostMessageA(page, WM_LBUTTONUP, 0, middle);
        const bool changed =
            WaitUntil([&] { return Bright(GetPixel(screen, onScreen.x, onScreen.y)) != wasBright; }, kPaintDeadlineMs, 0);
        ReleaseDC(nullptr, screen);
        if (!changed) {
            std::printf("click %d: the page did not change\n", click);
            return;
        }
        if (click >= settings.warmUpClicks)
            clicks.Add(NowMs() - start);
        Sleep(PauseAfterClick(click));
    }
}

// Every tab up to the last: Add, the address, GO, until its page is painted.
void MeasureTabs(const Settings& settings, PageServer& server, Browser& browser, Figures& first, Figures& last,
                 Figures& perHiddenTab)
{
    const int pid = UnixPidOfProgram(browser.Program());
    if (pid == 0)
        std::printf("the browser's Unix process was not found; its memory is left out\n");
    double oneTab = -1;
    for (int tab = 1; tab <= settings.tabs; ++tab) {
        const double start = NowMs();
        PostCommand(browser.Window(), kAddCommand);
        if (!WaitUntil([&] { return TabCount(browser.Window()) == tab; }, kTabDeadlineMs, 1)) {
            std::printf("tab %d was not added\n", tab);
            return;
        }
        Go(browser.Window(), server.Address(TabPath(tab)));
        if (!PaintedIn(browser.Window(), TabColour(tab), kPaintDeadlineMs)) {
            std::printf("tab %d: the page was not painted\n", tab);
            return;
        }
        const double ms = NowMs() - start;
        if (tab == 1) {
            first.Add(ms);
            oneTab = SettledMemory(pid);
        }
        if (tab == settings.tabs) {
            last.Add(ms);
            const double all = SettledMemory(pid);
            if (oneTab >= 0 && all >= 0 && settings.tabs > 1)
                perHiddenTab.Add((all - oneTab) / (settings.tabs - 1));
            std::printf("tabs: tab 1 %.1f ms, tab %d %.1f ms; browser %.1f MiB with 1 tab, %.1f MiB with %d\n",
                        first.values.back(), tab, ms, oneTab, all, tab);
        }
    }
}

// The launches alone, each figure's samples printed.
int MeasureLaunchesAlone(const Settings& settings, PageServer& server)
{
    Figures probeShown, shown, painted;
    MeasureLaunches(settings, server, probeShown, shown, painted);
    PrintSamples("probe-window-shown", probeShown);
    PrintSamples("window-shown", shown);
    PrintSamples("launch-page-painted", painted);
    return painted.Empty() ? 1 : 0;
}

// One browser, warmed up, and its clicks.
int MeasureClicksAlone(const Settings& settings, PageServer& server)
{
    Figures clicks;
    Browser browser(settings.builtin);
    if (browser.Start() < 0 || !WarmUp(browser, server, false)) {
        std::printf("the browser did not start or load its first page\n");
        return 1;
    }
    // The first click after a start takes 5-13 ms longer, in the browser
    // and in Chromium alone: a run of a few clicks leaves it out.
    Settings warmed = settings;
    warmed.warmUpClicks = 1;
    MeasureClicks(warmed, server, browser, clicks);
    PrintSamples("click-to-paint", clicks);
    PrintResult("click-to-paint", clicks);
    return clicks.Empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings settings;
    settings.probe = Argument(argc, argv, "probe", "");
    settings.builtin = Argument(argc, argv, "builtin", "");
    settings.rounds = NumberArgument(argc, argv, "rounds", 10);
    settings.tabRounds = NumberArgument(argc, argv, "tab_rounds", 3);
    settings.tabs = NumberArgument(argc, argv, "tabs", 20);
    settings.clicks = NumberArgument(argc, argv, "clicks", 10);
    const std::string only = Argument(argc, argv, "only", "");
    if (settings.builtin.empty() || (settings.probe.empty() && only != "clicks")) {
        std::fprintf(stderr, "usage: devtools_browser_timer probe=EXE builtin=EXE [rounds=N] [tab_rounds=N] [tabs=N]"
                             " [clicks=N] [only=launches]\n"
                             "       devtools_browser_timer builtin=EXE only=clicks [clicks=N]\n");
        return 2;
    }
    PageServer server;
    AddBenchPages(server, settings.tabs);
    if (!server.Start()) {
        std::printf("no page server\n");
        return 1;
    }
    if (only == "clicks")
        return MeasureClicksAlone(settings, server);
    if (only == "launches")
        return MeasureLaunchesAlone(settings, server);

    Figures probeShown, shown, painted, go, clicks, tabFirst, tabLast, perHiddenTab;
    MeasureLaunches(settings, server, probeShown, shown, painted);
    PrintResult("probe-window-shown", probeShown);
    PrintResult("window-shown", shown);
    PrintResult("launch-page-painted", painted);

    for (int round = 0; round < settings.tabRounds; ++round) {
        Browser browser(settings.builtin);
        if (browser.Start() < 0 || !WarmUp(browser, server, round > 0)) {
            std::printf("tab round %d: the browser did not start or load its first page\n", round);
            continue;
        }
        if (round == 0) {
            MeasureGo(settings, server, browser, go);
            MeasureClicks(settings, server, browser, clicks);
            if (!CloseTabs(browser.Window()) || !Idle(browser.Window())) {
                std::printf("the tab did not close\n");
                continue;
            }
        }
        MeasureTabs(settings, server, browser, tabFirst, tabLast, perHiddenTab);
    }
    PrintResult("go-page-painted", go);
    PrintResult("click-to-paint", clicks);
    PrintResult("tab-1-page-painted", tabFirst);
    PrintResult("tab-" + std::to_string(settings.tabs) + "-page-painted", tabLast);
    PrintResult("memory-per-hidden-tab", perHiddenTab);
    return shown.Empty() || go.Empty() || tabLast.Empty() ? 1 : 0;
}
