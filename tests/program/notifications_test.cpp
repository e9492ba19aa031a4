// The engine's notifications, fired by the probe engine on the browser's
// thread, and addresses typed into the address box, in the real program.
#include <gtest/gtest.h>

#include "tests/program/support/browser_driver.h"
#include "tests/program/support/browser_facts.h"

namespace {

// 中文标题很长的页 and 中文标题很长的页面: 8 and 9 double-byte characters.
const char kEightCharactersUtf8[] = u8"中文标题很长的页";
const char kNineCharactersUtf8[] = u8"中文标题很长的页面";
const std::string kEightCharactersGbk = "\xD6\xD0\xCE\xC4\xB1\xEA\xCC\xE2\xBA\xDC\xB3\xA4\xB5\xC4\xD2\xB3";
// Two GBK bytes a character: 16 bytes for the eight, 18 once the ninth is added. It is built from
// the constant above it, so it has to stay below that one, as initialisation within a file runs
// from top to bottom.
const std::string kNineCharactersGbk = kEightCharactersGbk + "\xC3\xE6";
// Two dots and five spaces, put after the eight characters that are kept. The spaces are part of
// the item's text, so the comparisons need them exactly.
const std::string kCutMark = "..     ";

std::string AddressBoxText(const BrowserSnapshot& snapshot)
{
    const SnapshotChild* addressBox = snapshot.Child(kAddressBoxID);
    // A missing control gives a text that no expectation matches, so the comparison fails readably
    // instead of a null pointer being followed.
    return addressBox ? addressBox->text : "(no address box)";
}

// One row gives the title as the engine sends it, in UTF-8, and the two texts it must lead to, the
// tab's item and the window's caption, both in GBK.
struct TitleCase {
    const char* name;
    std::string utf8Title;
    std::string item;
    std::string caption;
};

TEST(PageNotifications, ATitleShowsCutInItsTabAndWholeInTheCaption)
{
    // The limit counts characters, not bytes: nine Chinese characters are 18 bytes in GBK, and the
    // expected item keeps the first 16 before the mark. The rows run in this order on one tab, so
    // the empty title also has to clear the text left by the row before it.
    const TitleCase titles[] = {
        {"a short title", "Example", "Example", "Example"},
        {"8 letters, not cut", "ABCDEFGH", "ABCDEFGH", "ABCDEFGH"},
        {"9 letters, cut to 8", "ABCDEFGHI", "ABCDEFGH" + kCutMark, "ABCDEFGHI"},
        {"8 Chinese characters, not cut", kEightCharactersUtf8, kEightCharactersGbk, kEightCharactersGbk},
        {"9 Chinese characters, cut to 8", kNineCharactersUtf8, kEightCharactersGbk + kCutMark, kNineCharactersGbk},
        {"an empty title", "", "", kDefaultCaption},
    };
    // The snapshots live outside the drive function, which fills them through its reference
    // capture; they are compared only after the program has ended.
    std::vector<BrowserSnapshot> afterTitle;
    BrowserSnapshot afterBackgroundTitle;
    ProgramRun run;
    run.engine = "probe";
    run.drive = [&](RunningProgram& program) {
        BrowserDriver browser(program);
        ASSERT_TRUE(browser.Ready());
        browser.Command(kAddCommand);
        for (const TitleCase& title : titles) {
            // Views are numbered from 1 in order of creation, while tabs are indexed from 0: view
            // 1 here is the tab that CloseButtonOfTab(0) looks up below.
            browser.FireTitle(1, title.utf8Title);
            afterTitle.push_back(browser.Snapshot());
        }
        // With a second tab current, the first one's title leaves the caption.
        browser.Command(kAddCommand);
        // This title has 15 characters, so the item must become "Backgrou" plus the mark even
        // though its tab is not the current one.
        browser.FireTitle(1, "Background page");
        afterBackgroundTitle = browser.Snapshot();
        browser.Command(kCloseCommand);
    };
    ProgramResult result = RunProgram(run);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);
    // An ASSERT inside the drive function leaves only that function, so a run cut short still
    // arrives here. With the sizes equal, one index can serve both the snapshots and the rows.
    ASSERT_EQ(afterTitle.size(), sizeof titles / sizeof titles[0]);

    for (std::size_t index = 0; index < afterTitle.size(); ++index) {
        const TitleCase& title = titles[index];
        const BrowserSnapshot& snapshot = afterTitle[index];
        SCOPED_TRACE(title.name);
        // Comparing with a list of one item also checks that retitling has added no tab.
        EXPECT_EQ(snapshot.TabTexts(), std::vector<std::string>{title.item});
        EXPECT_EQ(snapshot.caption, title.caption);
        // The retitled tab's button follows its item.
        EXPECT_NE(snapshot.CloseButtonOfTab(0), nullptr);
    }
    EXPECT_EQ(afterBackgroundTitle.TabTexts(), (std::vector<std::string>{"Backgrou" + kCutMark, kNewTabItem}));
    // The current tab has received no title, so the caption is back at its default and the
    // background title must not reach it.
    EXPECT_EQ(afterBackgroundTitle.caption, kDefaultCaption);
    EXPECT_NE(afterBackgroundTitle.CloseButtonOfTab(0), nullptr);
    // One line is expected for each notification: six rows and the background title make seven.
    EXPECT_EQ(CountLinesStartingWith(result.output, "HandleWKETitleChange-->"),
              static_cast<int>(sizeof titles / sizeof titles[0]) + 1);
}

// The view's new address is asked of the engine and shown for the current
// tab only; picking the other tab then shows its address.
TEST(PageNotifications, AnAddressShowsInTheAddressBoxForTheCurrentTab)
{
    // http://例子.测试/路径
    const char kChineseAddressUtf8[] = u8"http://例子.测试/路径";
    const std::string kChineseAddressGbk = "http://\xC0\xFD\xD7\xD3.\xB2\xE2\xCA\xD4/\xC2\xB7\xBE\xB6";
    BrowserSnapshot afterCurrent, afterOther, afterPick;
    ProgramRun run;
    run.engine = "probe";
    run.drive = [&](RunningProgram& program) {
        BrowserDriver browser(program);
        ASSERT_TRUE(browser.Ready());
        browser.Command(kAddCommand);
        browser.Command(kAddCommand);
        // The second Add left view 2 current, so this address should show at once, while the one
        // fired for view 1 below should not.
        browser.FireURL(2, "http://127.0.0.1/current");
        afterCurrent = browser.Snapshot();
        browser.FireURL(1, kChineseAddressUtf8);
        afterOther = browser.Snapshot();
        // Guards the index into the tabs on the next line.
        ASSERT_EQ(afterOther.tabs.size(), 2u);
        const Box& firstItem = afterOther.tabs[0].rect;
        // The point lies inside the first item, 8 pixels from its left edge and halfway down: an
        // item from (0, 2) with its bottom at 22 would be clicked at (8, 12).
        browser.Click(GetDlgItem(browser.MainWindow(), kTabControlID),
                      POINT{firstItem.left + 8, (firstItem.top + firstItem.bottom) / 2});
        afterPick = browser.Snapshot();
        browser.Command(kCloseCommand);
    };
    ProgramResult result = RunProgram(run);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);

    EXPECT_EQ(AddressBoxText(afterCurrent), "http://127.0.0.1/current");
    EXPECT_EQ(AddressBoxText(afterOther), "http://127.0.0.1/current");
    EXPECT_EQ(afterPick.selectedTab, 0);
    EXPECT_EQ(AddressBoxText(afterPick), kChineseAddressGbk);
    // The log covers the whole run, the click included. One query for each view therefore means
    // that picking the first tab showed an address already held, without asking the engine again.
    EXPECT_EQ(CountLines(result.engineLog, "wkeGetURL 2"), 1);
    EXPECT_EQ(CountLines(result.engineLog, "wkeGetURL 1"), 1);
}

TEST(PageNotifications, ANewWindowRequestOpensExactlyOneTabLoadingItsAddress)
{
    // http://例子.测试/弹出
    const char kPopupUtf8[] = u8"http://例子.测试/弹出";
    const std::string kPopupGbk = "http://\xC0\xFD\xD7\xD3.\xB2\xE2\xCA\xD4/\xB5\xAF\xB3\xF6";
    BrowserSnapshot after;
    ProgramRun run;
    run.engine = "probe";
    run.drive = [&](RunningProgram& program) {
        BrowserDriver browser(program);
        ASSERT_TRUE(browser.Ready());
        browser.Command(kAddCommand);
        browser.FireTitle(1, "Opener");
        // The request comes from view 1. The tab it opens gets view 2, at index 1, and becomes the
        // current one.
        browser.FireNewWindow(1, kPopupUtf8);
        after = browser.Snapshot();
        browser.Command(kCloseCommand);
    };
    ProgramResult result = RunProgram(run);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);

    EXPECT_EQ(after.tabCount, 2);
    EXPECT_EQ(after.selectedTab, 1);
    EXPECT_EQ(after.TabTexts(), (std::vector<std::string>{"Opener", kLoadingTabItem}));
    EXPECT_EQ(after.VisibleViews(), std::vector<WebView>{2});
    EXPECT_NE(after.CloseButtonOfTab(1), nullptr);
    EXPECT_EQ(AddressBoxText(after), kPopupGbk);
    // The opener's title was in the caption before; the new tab has none yet, so the default
    // returns.
    EXPECT_EQ(after.caption, kDefaultCaption);
    // One window is created for Add and one for the request. Add loads nothing, which leaves a
    // single wkeLoadURL in the log, the one for the requested address.
    EXPECT_EQ(CountLinesStartingWith(result.engineLog, "wkeCreateWebWindow"), 2);
    EXPECT_EQ(CountLinesStartingWith(result.engineLog, "wkeLoadURL"), 1);
    // The engine must get the address in UTF-8, just as it was fired, although the address box
    // shows it in GBK.
    EXPECT_EQ(CountLines(result.engineLog, std::string("wkeLoadURL 2 ") + kPopupUtf8), 1);
}

// A real engine may notify from inside any call: a page's new-window request
// arriving while the browser is still opening another tab opens its own tab
// right after that one is complete.
TEST(PageNotifications, ANewWindowRequestWhileATabOpensWaitsForThatTab)
{
    // These are calls made while a tab is being opened. Each gets a program run of its own, so one
    // interruption cannot affect the next.
    const char* const entryPoints[] = {"wkeCreateWebWindow", "wkeOnCreateView",    "wkeOnTitleChanged",
                                       "wkeOnURLChanged2",   "wkeGetWindowHandle", "wkeShowWindow"};
    for (const char* entryPoint : entryPoints) {
        SCOPED_TRACE(entryPoint);
        BrowserSnapshot opened;
        BrowserSnapshot titled;
        BrowserSnapshot closed;
        ProgramRun run;
        run.engine = "probe";
        run.drive = [&](RunningProgram& program) {
            BrowserDriver browser(program);
            ASSERT_TRUE(browser.Ready());
            browser.Command(kAddCommand);
            // Armed after the first Add and before the second, so that the request fires from
            // inside the named call while the second tab is being opened.
            ASSERT_EQ(browser.Ask(std::string("arm 1 ") + entryPoint + " http://popup.example/"), "ok");
            browser.Command(kAddCommand);
            opened = browser.Snapshot();
            // Titling views 2 and 3 separately shows which item belongs to which view: the
            // interrupted tab must stay second and the requested one third.
            browser.FireTitle(2, "Second");
            browser.FireTitle(3, "Popup");
            titled = browser.Snapshot();
            const SnapshotCloseButton* second = titled.CloseButtonOfTab(1);
            ASSERT_NE(second, nullptr);
            // The middle of the 20 x 20 button. Closing the tab between the two others checks that
            // the remaining items and buttons still match.
            browser.Click(second->window, POINT{10, 10});
            closed = browser.Snapshot();
            browser.Command(kCloseCommand);
        };
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0u);

        // Shows that the request really fired from this call, and just once; without it the tab
        // counts below would not prove that the opening was interrupted.
        EXPECT_EQ(CountLines(result.engineLog, std::string("fired from ") + entryPoint + ": ok answer=0"), 1)
            << result.engineLog;
        EXPECT_EQ(opened.tabCount, 3);
        EXPECT_EQ(opened.selectedTab, 2);
        EXPECT_EQ(opened.TabTexts(), (std::vector<std::string>{kNewTabItem, kNewTabItem, kLoadingTabItem}));
        EXPECT_EQ(opened.VisibleViews(), std::vector<WebView>{3});
        EXPECT_EQ(opened.closeButtons.size(), 3u);
        for (int tab = 0; tab < 3; ++tab)
            EXPECT_NE(opened.CloseButtonOfTab(tab), nullptr) << "tab " << tab;
        // The view whose opening was interrupted must end up inside the tab control just like the
        // other two.
        for (const SnapshotView& view : opened.views)
            EXPECT_EQ(view.parent, "tabcontrol") << "view " << view.number;
        EXPECT_EQ(CountLines(result.engineLog, "wkeLoadURL 3 http://popup.example/"), 1);
        EXPECT_EQ(titled.TabTexts(), (std::vector<std::string>{kNewTabItem, "Second", "Popup"}));
        EXPECT_EQ(closed.tabCount, 2);
        EXPECT_EQ(closed.TabTexts(), (std::vector<std::string>{kNewTabItem, "Popup"}));
        EXPECT_EQ(closed.closeButtons.size(), 2u);
    }
}

struct LoadCase {
    const char* name;
    int tabsBefore;
    bool byGoButton;   // else by Enter in the address box
    int tabsAfter;
    std::string itemAfter;   // the loading tab's item
};

// The address box's text (GBK) goes to the engine as UTF-8; only the
// release of Enter loads, so a held key loads once.
TEST(Loading, EnterOrGoLoadsTheTypedAddress)
{
    // http://127.0.0.1/搜索?q=中文
    const std::string kTypedGbk = "http://127.0.0.1/\xCB\xD1\xCB\xF7?q=\xD6\xD0\xCE\xC4";
    const std::string kTypedUtf8 = u8"http://127.0.0.1/搜索?q=中文";
    // The expected item depends on whether the load opens the tab, giving kLoadingTabItem, or
    // reuses one that is there, giving kLoadingText. In each row the result is one tab showing
    // view 1.
    const LoadCase cases[] = {
        {"Enter with no tab open opens one for it", 0, false, 1, kLoadingTabItem},
        {"Enter loads into the current tab", 1, false, 1, kLoadingText},
        {"GO loads into the current tab", 1, true, 1, kLoadingText},
    };
    for (const LoadCase& load : cases) {
        SCOPED_TRACE(load.name);
        std::string logWhileHeld;
        BrowserSnapshot after;
        ProgramRun run;
        run.engine = "probe";
        run.drive = [&](RunningProgram& program) {
            BrowserDriver browser(program);
            ASSERT_TRUE(browser.Ready());
            for (int tab = 0; tab < load.tabsBefore; ++tab)
                browser.Command(kAddCommand);
            HWND addressBox = GetDlgItem(browser.MainWindow(), kAddressBoxID);
            ASSERT_NE(addressBox, nullptr);
            // Sent rather than posted, so the text is in place before the key or button message is
            // handled.
            SendMessageA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kTypedGbk.c_str()));
            if (load.byGoButton) {
                HWND goButton = GetDlgItem(browser.MainWindow(), kGoButtonID);
                PostMessageA(browser.MainWindow(), WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                             reinterpret_cast<LPARAM>(goButton));
            } else {
                // Held down: the key repeats.
                for (int repeat = 0; repeat < 3; ++repeat)
                    PostMessageA(addressBox, WM_KEYDOWN, VK_RETURN, 1);
                // Waits until the repeated key-downs have been handled. Reading the log sooner
                // could find no load merely because the browser had not got to them yet.
                browser.Settle();
                logWhileHeld = program.EngineLog();
                // In the last parameter the low word is a repeat count of 1, and the two top bits
                // say that the key was down before and is now being released, as Windows reports
                // for a key-up.
                PostMessageA(addressBox, WM_KEYUP, VK_RETURN, 0xC0000001);
            }
            browser.Settle();
            after = browser.Snapshot();
            browser.Command(kCloseCommand);
        };
        ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0u);

        // For the GO row this log is never filled, so the count is 0 there too; the check matters
        // for the two Enter rows.
        EXPECT_EQ(CountLinesStartingWith(logWhileHeld, "wkeLoadURL"), 0);
        // Counted over the whole run: three key-downs and one release must still add up to one
        // load.
        EXPECT_EQ(CountLinesStartingWith(result.engineLog, "wkeLoadURL"), 1);
        EXPECT_EQ(CountLines(result.engineLog, "wkeLoadURL 1 " + kTypedUtf8), 1) << result.engineLog;
        EXPECT_EQ(after.tabCount, load.tabsAfter);
        EXPECT_EQ(after.TabTexts(), std::vector<std::string>{load.itemAfter});
        EXPECT_EQ(after.VisibleViews(), std::vector<WebView>{1});
    }
}

}  // namespace
