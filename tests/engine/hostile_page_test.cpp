// Hostile pages against the engine library on a real Chromium, driven
// through its entry points as the browser drives them: popups without the
// user, popups of addresses a page may not open, dialogs, downloads. The
// pages are the test's own, served on 127.0.0.1. Slow by nature: one
// Chromium a case, several checks each.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "tests/engine/support/dialog_windows.h"
#include "tests/engine/support/engine_library.h"
#include "tests/engine/support/waiting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr DWORD kPageDeadlineMs = 15000;
constexpr int kOffScreen = -5000;

const char kFullPage[] = "<style>html,body{margin:0;height:100%}</style>";

// A click anywhere runs script; the page's title says what it got.
std::string OnClick(const std::string& title, const std::string& script)
{
    return "<title>" + title + "</title>" + kFullPage + "<script>onclick=function(){" + script + "}</script>";
}

class HostilePage;
HostilePage* Current = nullptr;

class HostilePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        Heard = Notifications();
        Current = this;
        server.Add("/a", "<title>Page A</title><p>a</p>");
        server.Add("/once", "<title>Once {count}</title>");
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(engine.Load()) << "node.dll or one of its entry points is missing";
        engine.init();
        view = MakeView();
        ASSERT_NE(view, 0u) << "no view: Chromium did not start";
        engine.showWindow(view, 1);
    }

    void TearDown() override
    {
        for (WebView opened : openedViews)
            engine.destroyWebWindow(opened);
        if (view != 0)
            engine.destroyWebWindow(view);
        engine.Release();
        Current = nullptr;
    }

    // Off the screen: other tests click on windows of this display.
    WebView MakeView()
    {
        WebView made = engine.createWebWindow(0, nullptr, kOffScreen, kOffScreen, 800, 500);
        if (made != 0) {
            ListenTo(engine, made);
            engine.onCreateView(made, OpenAsTheBrowserDoes, 0);
        }
        return made;
    }

    // The browser's way with a new window: a view of its own, shown, and
    // the address loaded into it.
    static WebView __cdecl OpenAsTheBrowserDoes(WebView, std::uint32_t, std::uint32_t, EngineString url)
    {
        HostilePage& test = *Current;
        const std::string address = test.engine.getString(url);
        Heard.newWindows.push_back(address);
        WebView opened = test.MakeView();
        if (opened == 0)
            return 0;
        test.openedViews.push_back(opened);
        test.engine.showWindow(opened, 1);
        test.engine.loadURL(opened, address.c_str());
        return 0;
    }

    bool HeardTitle(const std::string& title, DWORD deadlineMs = kPageDeadlineMs)
    {
        return PumpUntil([&] { return std::find(Heard.titles.begin(), Heard.titles.end(), title) != Heard.titles.end(); },
                         deadlineMs);
    }

    bool Open(const std::string& path, const std::string& title)
    {
        Heard.titles.clear();
        engine.loadURL(view, server.Address(path).c_str());
        return HeardTitle(title) && PumpUntil([&] { return engine.isLoadComplete(view) != 0; }, kPageDeadlineMs);
    }

    // As a user clicks: the page has user activation from it.
    void Click(WebView target, int x = 300, int y = 200)
    {
        HWND window = engine.getWindowHandle(target);
        LPARAM position = MAKELPARAM(x, y);
        SendMessageW(window, WM_MOUSEMOVE, 0, position);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, position);
        SendMessageW(window, WM_LBUTTONUP, 0, position);
    }

    // Clicked until the page's title says its handler ran.
    bool ClickUntilTitle(const std::string& title)
    {
        // The tab in front, as the user picks it: Chromium stalls input to
        // a page while a popup it opened is in front.
        engine.showWindow(view, 1);
        for (int attempt = 0; attempt < 10; ++attempt) {
            Click(view);
            if (HeardTitle(title, 1500))
                return true;
        }
        return false;
    }

    PageServer server;
    EngineLibrary engine;
    WebView view = 0;
    std::vector<WebView> openedViews;
};

// Chromium's popup blocker refuses window.open without the user; none of
// those reaches the browser, however many, and a popup the user allowed
// opens no more of its own.
TEST_F(HostilePage, PopupsWithoutTheUserOpenNothing)
{
    server.Add("/storm", "<title>Storm</title><script>var got=0;for(var i=0;i<50;i++){if(window.open('/once?'+i))"
                         "got++}document.title='Storm '+got</script>");
    server.Add("/chain", "<title>Chain</title><script>for(var i=0;i<5;i++)window.open('/chain?'+i)</script>");
    server.Add("/chain-opener", OnClick("Chain opener", "document.title=window.open('/chain')?'opened':'refused'"));

    ASSERT_TRUE(Open("/storm", "Storm 0"));
    ASSERT_TRUE(Open("/a", "Page A"));
    EXPECT_TRUE(Heard.newWindows.empty()) << ::testing::PrintToString(Heard.newWindows);
    EXPECT_EQ(server.Requests("/once"), 0);

    // One click, one window; the popup's own window.open calls have no user.
    ASSERT_TRUE(Open("/chain-opener", "Chain opener"));
    ASSERT_TRUE(ClickUntilTitle("opened"));
    ASSERT_TRUE(HeardTitle("Chain"));
    ASSERT_TRUE(Open("/a", "Page A"));
    EXPECT_EQ(Heard.newWindows.size(), 1u) << ::testing::PrintToString(Heard.newWindows);
    EXPECT_EQ(openedViews.size(), 1u);
}

// The new view shows Chromium's own popup: its address is fetched once,
// and an address a page may not open at the top level stays unopened.
TEST_F(HostilePage, PopupsLoadOnceByThePagesOwnRules)
{
    server.Add("/one-time", OnClick("One time", "window.open('/once');document.title='clicked'"));
    // Inside the opener's script: its end tag written so it ends nothing there.
    const std::string reporter = "<script>new Image().src='" + server.Address("/ran") + "'<\\/script>";
    server.Add("/data-popup", OnClick("Data popup", "window.open(\"data:text/html,<title>Phish</title>" + reporter +
                                                        "\");document.title='clicked'"));
    server.Add("/ran", "");

    ASSERT_TRUE(Open("/one-time", "One time"));
    ASSERT_TRUE(ClickUntilTitle("clicked")) << ::testing::PrintToString(Heard.titles) << ::testing::PrintToString(Heard.newWindows);
    ASSERT_TRUE(HeardTitle("Once 1")) << ::testing::PrintToString(Heard.titles);
    ASSERT_EQ(Heard.newWindows.size(), 1u);
    EXPECT_EQ(Heard.newWindows[0], server.Address("/once"));
    ASSERT_TRUE(Open("/a", "Page A"));
    EXPECT_EQ(server.Requests("/once"), 1) << "the popup's address was fetched again";
    ASSERT_EQ(openedViews.size(), 1u);
    EXPECT_EQ(std::string(engine.getURL(openedViews[0])), server.Address("/once"));

    ASSERT_TRUE(Open("/data-popup", "Data popup"));
    ASSERT_TRUE(ClickUntilTitle("clicked")) << ::testing::PrintToString(Heard.titles) << ::testing::PrintToString(Heard.newWindows);
    ASSERT_TRUE(PumpUntil([&] { return openedViews.size() == 2; }, kPageDeadlineMs));
    EXPECT_EQ(Heard.newWindows[1].compare(0, 5, "data:"), 0) << Heard.newWindows[1];
    ASSERT_TRUE(Open("/a", "Page A"));
    EXPECT_EQ(server.Requests("/ran"), 0) << "the data: page's script ran";
    EXPECT_FALSE(HeardTitle("Phish", 500));
    const std::string shown = engine.getURL(openedViews[1]);
    EXPECT_NE(shown.compare(0, 5, "data:"), 0) << shown;
}

}  // namespace
