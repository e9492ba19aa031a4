// An engine library that lacks one entry point, each of the eighteen in
// turn: the browser names the missing one, never initialises or calls the
// engine, and still opens its window and ends with status 0. The probe
// builds probe_without_<name> export every name but <name>.
#include <gtest/gtest.h>

#include "tests/program/support/browser_facts.h"
#include "tests/program/support/program_runner.h"

#include <commctrl.h>

namespace {

// In the order the browser looks them up.
const char* const kEntryPoints[] = {
    "wkeInit",           "wkeCreateWebWindow", "wkeDestroyWebWindow", "wkeGetWindowHandle", "wkeLoadURL",
    "wkeShowWindow",     "wkeGetString",       "wkeGetURL",           "wkeIsLoadComplete",  "wkeCanGoBack",
    "wkeCanGoForward",   "wkeStopLoading",     "wkeReload",           "wkeGoBack",          "wkeGoForward",
    "wkeOnTitleChanged", "wkeOnCreateView",    "wkeOnURLChanged2",
};
constexpr int kEntryPointCount = sizeof kEntryPoints / sizeof kEntryPoints[0];
static_assert(kEntryPointCount == 18, "the engine has eighteen entry points");

// Loaded, found wanting and released again: nothing of it ever called.
const std::vector<std::string> kUntouchedEngineLog = {"attach", "detach free"};

std::string MissingLine(const std::string& name)
{
    return "LoadWKE-->engine entry point " + name + " not found, browsing is off\r\n";
}

// The form's three placeholder tabs, which only a bound engine removes.
constexpr LRESULT kPlaceholderTabs = 3;
constexpr UINT kAnswerTimeoutMs = 5000;

// Add and GO do nothing with browsing off (sent, so each has been handled
// when the call returns); the close box then ends the run.
void TryToBrowseThenClose(RunningProgram& program, LRESULT* tabItems)
{
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "the main window did not appear";
    HWND tabControl = GetDlgItem(window, kTabControlID);
    ASSERT_NE(tabControl, nullptr);
    HWND addressBox = GetDlgItem(window, kAddressBoxID);
    SendMessageA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("http://127.0.0.1/"));
    const WPARAM commands[] = {MAKEWPARAM(kAddCommand, 0), MAKEWPARAM(kGoButtonID, BN_CLICKED)};
    for (WPARAM command : commands) {
        DWORD_PTR ignored = 0;
        EXPECT_NE(SendMessageTimeoutA(window, WM_COMMAND, command,
                                      reinterpret_cast<LPARAM>(GetDlgItem(window, LOWORD(command))),
                                      SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &ignored),
                  0)
            << "command " << LOWORD(command) << " was not answered";
    }
    *tabItems = SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void CheckEntryPointsMissing(int first, int count)
{
    for (int index = first; index < first + count && index < kEntryPointCount; ++index) {
        const std::string name = kEntryPoints[index];
        SCOPED_TRACE("lacking " + name);
        LRESULT tabItems = -1;
        ProgramRun run;
        run.engine = "probe_without_" + name;
        run.drive = [&](RunningProgram& program) { TryToBrowseThenClose(program, &tabItems); };
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended) << "still running at the deadline";
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(tabItems, kPlaceholderTabs);
        EXPECT_EQ(result.output, MissingLine(name) + DisposeLine(0));
        EXPECT_EQ(CountLinesStartingWith(result.output, "LoadWKE-->"), 1);
        EXPECT_EQ(LogLines(result.engineLog), kUntouchedEngineLog) << result.engineLog;
        EXPECT_EQ(CountLines(result.engineLog, "wkeInit"), 0);
    }
}

// Three groups of six, so they run side by side.
TEST(MissingEntryPoint, EachOfTheFirstSixTurnsBrowsingOff) { CheckEntryPointsMissing(0, 6); }
TEST(MissingEntryPoint, EachOfTheMiddleSixTurnsBrowsingOff) { CheckEntryPointsMissing(6, 6); }
TEST(MissingEntryPoint, EachOfTheLastSixTurnsBrowsingOff) { CheckEntryPointsMissing(12, 6); }

}  // namespace
