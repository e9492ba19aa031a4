// The main loop's one step a message: a press on a tab's "X" closes that
// tab before the press is dispatched; everything else passes untouched. And
// the line start-up writes when the main window cannot be made.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "ui/controls.h"
#include "ui/creation_failure.h"

namespace {

const char kFailureLine[] = "CreateMainWindow-->the main window could not be created";

MSG Press(HWND window, UINT message = WM_LBUTTONDOWN)
{
    MSG press = {};
    press.hwnd = window;
    press.message = message;
    press.wParam = MK_LBUTTON;
    press.lParam = MAKELPARAM(5, 5);
    return press;
}

TEST(LoopCloseButtonCheck, PressOnATabsButtonClosesExactlyThatTab)
{
    const struct {
        const char* name;
        std::int32_t pressed;
        std::vector<WebView> left;
    } cases[] = {
        {"the current tab", 2, {101, 102}},
        {"a tab that is not current", 0, {102, 103}},
        {"the middle tab", 1, {101, 103}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        for (WebView view : {101u, 102u, 103u})
            browser.AddTab(view);
        browser.engine().calls.clear();

        ProcessLoopMessage(Press(CloseButtons[check.pressed]));

        EXPECT_CALLS(browser.engine(), {{"wkeIsLoadComplete", {101u + check.pressed}},
                                        {"wkeDestroyWebWindow", {101u + check.pressed}}});
        EXPECT_EQ(clsWKE.Views, check.left);
        EXPECT_EQ(TabCount, 2);
    }
}

TEST(LoopCloseButtonCheck, OtherPressesAreDispatchedUntouched)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);
    browser.engine().calls.clear();
    HWND viewWindow = clsWKE.ViewWindows[1];

    ProcessLoopMessage(Press(viewWindow));
    EXPECT_EQ(FakeEngine::PressesOn(viewWindow), 1);
    ProcessLoopMessage(Press(CloseButtons[0], WM_LBUTTONUP));
    ProcessLoopMessage(Press(CloseButtons[0], WM_RBUTTONDOWN));
    ProcessLoopMessage(Press(TabControlHandle));
    ReleaseCapture();
    PumpPendingMessages();
    EXPECT_CALLS(browser.engine(), {});
    EXPECT_EQ(TabCount, 2);

    // A press posted to a button goes through the same check in the loop.
    PostMessageA(CloseButtons[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PumpPendingMessages();
    EXPECT_EQ(clsWKE.Views, std::vector<WebView>{102});
}

TEST(MainWindowFailureLine, NamesTheStepAndTheErrorCode)
{
    const struct {
        CreationFailure failure;
        const char* named;   // what the line says after the colon
    } cases[] = {
        {{"CreateWindowExA", 1400}, "CreateWindowExA, error 1400"},
        {{"a control (toolbar)", 0}, "a control (toolbar), error 0"},
        {{"class registration", 4294967295u}, "class registration, error 4294967295"},
        // Nothing noted: the line as it has always been.
        {{"", 0}, nullptr},
    };
    for (const auto& check : cases) {
        std::string line = kFailureLine;
        if (check.named != nullptr)
            line += std::string(": ") + check.named;
        EXPECT_EQ(MainWindowFailureLine(check.failure), line);
    }
}

}  // namespace
