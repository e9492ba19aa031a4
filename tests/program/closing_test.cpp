// Every way out of the real program, with tabs open: status 0, the tab set
// disposed of last, the engine released exactly once.
#include <gtest/gtest.h>

#include "tests/program/support/browser_driver.h"
#include "tests/program/support/browser_facts.h"
#include "tests/program/support/probe_link.h"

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
            DWORD start = GetTickCount();
            while (!(releasedWhileRunning = CountLines(program.EngineLog(), "detach free") == 1) &&
                   GetTickCount() - start < kReleaseDeadlineMs)
                Sleep(10);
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

}  // namespace
