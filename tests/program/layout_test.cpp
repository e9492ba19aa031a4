// The main window and its controls as the real program lays them out.
// Layout.ControlsAndWindowScaleWithTheDpi runs once in each of the bench's
// prefixes (96, 120 and 144 DPI; see CMakeLists.txt).
#include <gtest/gtest.h>

#include "tests/program/support/browser_driver.h"
#include "ui/support/guards.h"
#include "tests/program/support/browser_facts.h"

namespace {

TEST(Layout, TheMainWindowStartsMaximisedWithItsControls)
{
    BrowserSnapshot start;
    bool zoomedSeenFromOutside = false;
    ProgramRun run;
    run.engine = "probe";
    run.drive = [&](RunningProgram& program) {
        BrowserDriver browser(program);
        ASSERT_TRUE(browser.Ready());
        zoomedSeenFromOutside = IsZoomed(browser.MainWindow()) != FALSE;
        start = browser.Snapshot();
        browser.Command(kCloseCommand);
    };
    ProgramResult result = RunProgram(run);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);

    ASSERT_TRUE(start.hasMainWindow);
    EXPECT_TRUE(start.visible);
    EXPECT_TRUE(start.zoomed);
    EXPECT_TRUE(zoomedSeenFromOutside);
    EXPECT_EQ(start.caption, kDefaultCaption);
    EXPECT_TRUE(start.hasCloseBox);

    const SnapshotChild* toolbar = start.Child(kToolbarID);
    const SnapshotChild* command1 = start.Child(kCommand1ID);
    const SnapshotChild* addressBox = start.Child(kAddressBoxID);
    const SnapshotChild* goButton = start.Child(kGoButtonID);
    const SnapshotChild* tabControl = start.Child(kTabControlID);
    ASSERT_TRUE(toolbar && command1 && addressBox && goButton && tabControl);
    EXPECT_EQ(start.children.size(), 5u);

    EXPECT_EQ(toolbar->className, "ToolbarWindow32");
    EXPECT_TRUE(toolbar->visible);
    EXPECT_EQ(command1->className, "Button");
    EXPECT_EQ(command1->text, "Command1");
    EXPECT_FALSE(command1->visible);
    EXPECT_EQ(addressBox->className, "Edit");
    EXPECT_TRUE(addressBox->visible);
    EXPECT_EQ(goButton->className, "Button");
    EXPECT_EQ(goButton->text, "GO");
    EXPECT_TRUE(goButton->visible);
    EXPECT_EQ(tabControl->className, "SysTabControl32");
    EXPECT_TRUE(tabControl->visible);

    // Below the toolbar the address box and GO share a row across the
    // whole width; the tab control fills the rest.
    EXPECT_LE(toolbar->rect.bottom, addressBox->rect.top);
    EXPECT_EQ(addressBox->rect.left, 0);
    EXPECT_EQ(addressBox->rect.right, goButton->rect.left);
    EXPECT_EQ(addressBox->rect.top, goButton->rect.top);
    EXPECT_EQ(addressBox->rect.Height(), goButton->rect.Height());
    EXPECT_EQ(goButton->rect.right, start.clientWidth);
    EXPECT_EQ(tabControl->rect, (Box{0, goButton->rect.bottom, start.clientWidth, start.clientHeight}));

    std::vector<int> buttonIDs;
    for (const SnapshotToolButton& button : start.toolButtons)
        buttonIDs.push_back(button.id);
    EXPECT_EQ(buttonIDs, (std::vector<int>{kCloseCommand, 0, kAddCommand, 0, kBackCommand, kForwardCommand,
                                           kStopCommand, kRefreshCommand}));
    // The form's placeholder tabs are gone once the engine is bound.
    EXPECT_EQ(start.tabCount, 0);
    EXPECT_TRUE(start.closeButtons.empty());
}

struct DpiRow {
    int dpi;
    int goWidth, goHeight;
    int windowWidth, windowHeight;   // restored
};

// GO is 36 x 32 pixels at 96 DPI and the window is made 776 x 516 (the
// size it takes when restored), both scaled by DPI / 96; the tabs' "X" is
// 20 x 20 at every DPI.
TEST(Layout, ControlsAndWindowScaleWithTheDpi)
{
    const DpiRow rows[] = {
        {96, 36, 32, 776, 516},
        {120, 45, 40, 970, 645},
        {144, 54, 48, 1164, 774},
    };
    const int dpi = ScreenDpi(LOGPIXELSX);
    const DpiRow* row = nullptr;
    for (const DpiRow& candidate : rows) {
        if (candidate.dpi == dpi)
            row = &candidate;
    }
    ASSERT_NE(row, nullptr) << "no expectations for " << dpi << " DPI";

    BrowserSnapshot withTab;
    ProgramRun run;
    run.engine = "probe";
    run.drive = [&](RunningProgram& program) {
        BrowserDriver browser(program);
        ASSERT_TRUE(browser.Ready());
        browser.Command(kAddCommand);
        withTab = browser.Snapshot();
        browser.Command(kCloseCommand);
    };
    ProgramResult result = RunProgram(run);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);

    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    const SnapshotChild* goButton = withTab.Child(kGoButtonID);
    ASSERT_NE(goButton, nullptr);
    EXPECT_EQ(goButton->rect.Width(), row->goWidth);
    EXPECT_EQ(goButton->rect.Height(), row->goHeight);
    EXPECT_EQ(withTab.normal.Width(), row->windowWidth);
    EXPECT_EQ(withTab.normal.Height(), row->windowHeight);
    EXPECT_TRUE(withTab.zoomed);
    const SnapshotCloseButton* closeButton = withTab.CloseButtonOfTab(0);
    ASSERT_NE(closeButton, nullptr);
}

}  // namespace
