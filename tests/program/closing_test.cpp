// Every way out of the real program, with tabs open: status 0, the tab set
// disposed of last, the engine released exactly once.
#include <gtest/gtest.h>

#include "tests/program/support/browser_driver.h"
#include "tests/program/support/browser_facts.h"
#include "tests/program/support/probe_link.h"
#include "tests/support/waiting.h"

#include <commctrl.h>

namespace {

constexpr DWORD kReleaseDeadlineMs = 5000;

// Three tabs opened through the toolbar, the middle one closed by its "X".
void OpenThreeTabsAndCloseOne(BrowserDriver& browser)
{
    for (int tab = 0; tab < 3; ++tab)
        browser.Command(kAddCommand);
    BrowserSnapshot snapshot = browser.Snapshot();
    const SnapshotCloseButton* middle = snapshot.CloseButtonOfTab(1);
    ASSERT_NE(middle, nullptr);
    browser.Click(middle->window, POINT{10, 10});
    ASSERT_EQ(browser.Snapshot().tabCount, 2);
}

void ExpectEngineReleasedOnce(const std::string& engineLog)
{
    std::vector<std::string> lines = LogLines(engineLog);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "detach free");
    EXPECT_EQ(CountLines(engineLog, "detach free"), 1);
    EXPECT_EQ(CountLines(engineLog, "detach exit"), 0);
    EXPECT_EQ(CountLines(engineLog, "wkeInit"), 1);
}

TEST(Closing, EveryWayOutEndsWithStatusZeroAfterTabsOpenedAndClosed)
{
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
    } ways[] = {
        {"the close box (WM_CLOSE)", WM_CLOSE, 0},
        {"the system menu's Close or Alt+F4 (SC_CLOSE)", WM_SYSCOMMAND, SC_CLOSE},
        {"the toolbar's Close", WM_COMMAND, MAKEWPARAM(kCloseCommand, 0)},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ProgramRun run;
        run.engine = "probe";
        run.drive = [&](RunningProgram& program) {
            BrowserDriver browser(program);
            ASSERT_TRUE(browser.Ready());
            OpenThreeTabsAndCloseOne(browser);
            PostMessageA(browser.MainWindow(), way.message, way.wParam, 0);
        };
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0u);
        // The tab set is disposed of once, as the very last thing traced.
        EXPECT_TRUE(EndsWith(result.output, DisposeLine(2))) << result.output;
        EXPECT_EQ(CountLinesStartingWith(result.output, "clsWKE.Dispose()"), 1);
        ExpectEngineReleasedOnce(result.engineLog);
        // Disposing destroys the windows only; the engine hears of the one
        // tab closed by its "X".
        EXPECT_EQ(CountLinesStartingWith(result.engineLog, "wkeDestroyWebWindow"), 1);
    }
}

// The hidden Command1 disposes of the tabs and releases the engine; the
// window lives on, and closing it later releases nothing more.
TEST(Closing, AfterCommand1TheEngineIsReleasedOnlyOnce)
{
    const struct {
        const char* name;
        bool byButtonClick;   // else WM_COMMAND to the main window
    } clicks[] = {
        {"BM_CLICK on the hidden button", true},
        {"WM_COMMAND 1000 to the main window", false},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        bool releasedWhileRunning = false;
        bool windowStayed = false;
        LRESULT itemsLeft = -1;
        HWND firstChildOfTabs = nullptr;
        ProgramRun run;
        run.engine = "probe";
        run.drive = [&](RunningProgram& program) {
            BrowserDriver browser(program);
            ASSERT_TRUE(browser.Ready());
            OpenThreeTabsAndCloseOne(browser);
            HWND command1 = GetDlgItem(browser.MainWindow(), kCommand1ID);
            ASSERT_NE(command1, nullptr);
            if (click.byButtonClick)
                PostMessageA(command1, BM_CLICK, 0, 0);
            else
                PostMessageA(browser.MainWindow(), WM_COMMAND, MAKEWPARAM(kCommand1ID, BN_CLICKED),
                             reinterpret_cast<LPARAM>(command1));
            // With the engine gone there is no probe left to settle with:
            // its log tells.
            releasedWhileRunning = WaitUntil(
                [&] { return CountLines(program.EngineLog(), "detach free") == 1; }, kReleaseDeadlineMs);
            windowStayed = IsWindowVisible(browser.MainWindow()) && !program.WaitForExit(0);
            HWND tabControl = GetDlgItem(browser.MainWindow(), kTabControlID);
            itemsLeft = SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0);
            firstChildOfTabs = GetWindow(tabControl, GW_CHILD);
            EXPECT_EQ(FindProbeControl(program.processId), nullptr);
            PostMessageA(browser.MainWindow(), WM_CLOSE, 0, 0);
        };
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_TRUE(releasedWhileRunning);
        EXPECT_TRUE(windowStayed);
        EXPECT_EQ(itemsLeft, 0);
        EXPECT_EQ(firstChildOfTabs, nullptr) << "a close button or a page outlived the tabs";
        // Disposed of by Command1 with two tabs, then once more, empty, on close.
        EXPECT_TRUE(EndsWith(result.output, DisposeLine(2) + DisposeLine(0))) << result.output;
        ExpectEngineReleasedOnce(result.engineLog);
    }
}

// ---- While pages load ------------------------------------------------------------

struct WayOut {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool command1First;   // the hidden Command1 before the close box
};

// Three tabs opened through the toolbar, an address loading in the last,
// every page still loading (the probe answers wkeIsLoadComplete 0), and the
// middle tab closed by its "X", which stops its load first.
void OpenThreeLoadingTabsAndCloseOne(BrowserDriver& browser)
{
    ASSERT_EQ(browser.Ask("answer loadcomplete 0"), "ok");
    for (int tab = 0; tab < 3; ++tab)
        browser.Command(kAddCommand);
    HWND addressBox = GetDlgItem(browser.MainWindow(), kAddressBoxID);
    ASSERT_NE(addressBox, nullptr);
    SendMessageA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("http://127.0.0.1/slow"));
    PostMessageA(browser.MainWindow(), WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(browser.MainWindow(), kGoButtonID)));
    browser.Settle();
    BrowserSnapshot snapshot = browser.Snapshot();
    const SnapshotCloseButton* middle = snapshot.CloseButtonOfTab(1);
    ASSERT_NE(middle, nullptr);
    browser.Click(middle->window, POINT{10, 10});
    ASSERT_EQ(browser.Snapshot().tabCount, 2);
}

// Every line whole: each ends in CR LF, and neither comes alone.
bool EveryLineWhole(const std::string& output)
{
    for (std::size_t at = 0; at < output.size(); ++at) {
        if (output[at] == '\n' && (at == 0 || output[at - 1] != '\r'))
            return false;
        if (output[at] == '\r' && (at + 1 == output.size() || output[at + 1] != '\n'))
            return false;
    }
    return EndsWith(output, "\r\n");
}

void CheckWaysOutWhileLoading(const std::vector<WayOut>& ways)
{
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        ProgramRun run;
        run.engine = "probe";
        run.drive = [&](RunningProgram& program) {
            BrowserDriver browser(program);
            ASSERT_TRUE(browser.Ready());
            OpenThreeLoadingTabsAndCloseOne(browser);
            if (way.command1First) {
                HWND command1 = GetDlgItem(browser.MainWindow(), kCommand1ID);
                ASSERT_NE(command1, nullptr);
                PostMessageA(command1, BM_CLICK, 0, 0);
            }
            PostMessageA(browser.MainWindow(), way.message, way.wParam, 0);
        };
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0u);
        // The trace is whole to its last line: the tab set disposed of once
        // (twice after Command1, the second time empty), last of all.
        const std::string end = way.command1First ? DisposeLine(2) + DisposeLine(0) : DisposeLine(2);
        EXPECT_TRUE(EndsWith(result.output, end)) << result.output;
        EXPECT_EQ(CountLinesStartingWith(result.output, "clsWKE.Dispose()"), way.command1First ? 2 : 1);
        EXPECT_TRUE(EveryLineWhole(result.output)) << result.output;
        EXPECT_EQ(CountLinesStartingWith(result.output, "AddWKE("), 3);
        ExpectEngineReleasedOnce(result.engineLog);
        // The one tab closed by its "X" had its load stopped first; the rest
        // go with the windows only.
        EXPECT_EQ(CountLines(result.engineLog, "wkeStopLoading 2"), 1) << result.engineLog;
        EXPECT_EQ(CountLinesStartingWith(result.engineLog, "wkeStopLoading"), 2) << result.engineLog;
        EXPECT_EQ(CountLinesStartingWith(result.engineLog, "wkeDestroyWebWindow"), 1);
    }
}

TEST(Closing, CloseBoxOrAltF4WhilePagesLoadEndsWithStatusZeroAndAWholeTrace)
{
    CheckWaysOutWhileLoading({
        {"the close box (WM_CLOSE)", WM_CLOSE, 0, false},
        {"the system menu's Close or Alt+F4 (SC_CLOSE)", WM_SYSCOMMAND, SC_CLOSE, false},
    });
}

TEST(Closing, ToolbarCloseOrCommand1WhilePagesLoadEndsWithStatusZeroAndAWholeTrace)
{
    CheckWaysOutWhileLoading({
        {"the toolbar's Close", WM_COMMAND, MAKEWPARAM(kCloseCommand, 0), false},
        {"Command1, then the close box", WM_CLOSE, 0, true},
    });
}

}  // namespace
