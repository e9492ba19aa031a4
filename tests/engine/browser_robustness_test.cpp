// The real Pelitravion.exe on the built-in engine against hostile pages of
// the test's own and a Chromium made to fail on purpose: what the user sees
// afterwards. The browser lives on, its window answers, the tab says what
// happened, and what the user does next takes effect. Timing bounds are
// generous for a loaded machine; the figures measured are printed.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "tests/engine/support/browser_reading.h"
#include "tests/engine/support/browser_run.h"
#include "tests/engine/support/chromium_process.h"
#include "tests/engine/support/unix_shell.h"
#include "tests/support/waiting.h"
#include "tests/program/support/browser_facts.h"

#include "engines/devtools/chromium_launch.h"
#include "ui/support/guards.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPageDeadlineMs = 20000;
// Several Chromiums starting at once under Wine take their time.
constexpr DWORD kStartDeadlineMs = 60000;
// The window takes a message within this, whatever Chromium does.
constexpr DWORD kAnswerBoundMs = 1000;
// What the user asks for takes effect within a second; a loaded machine is
// allowed three.
constexpr DWORD kEffectBoundMs = 3000;

// The first words the view shows in place of its page, in GBK.
const char kCrashedHeading[] = "\xD2\xB3\xC3\xE6\xD2\xD1\xB1\xC0\xC0\xA3";                 // 页面已崩溃
const char kGoneHeading[] = "\xE4\xAF\xC0\xC0\xD2\xFD\xC7\xE6\xD2\xD1\xCD\xCB\xB3\xF6";        // 浏览引擎已退出
const char kUnavailableHeading[] = "\xE4\xAF\xC0\xC0\xD2\xFD\xC7\xE6\xB2\xBB\xBF\xC9\xD3\xC3";   // 浏览引擎不可用

DWORD Elapsed(DWORD since)
{
    return GetTickCount() - since;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}


// Dark pixels on the screen inside a window: the words of a notice.
int DarkPixelsOnScreen(HWND window)
{
    RECT place = {};
    GetWindowRect(window, &place);
    WindowDC screen;
    int dark = 0;
    for (LONG y = place.top; y < place.bottom; y += 3) {
        for (LONG x = place.left; x < place.right; x += 3) {
            COLORREF pixel = GetPixel(screen.get(), x, y);
            if (pixel != CLR_INVALID && GetRValue(pixel) < 128 && GetGValue(pixel) < 128 && GetBValue(pixel) < 128)
                ++dark;
        }
    }
    return dark;
}

class BrowserUnderAttack : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Add("/a", "<title>Page A</title><p>a</p>");
        server.Add("/b", "<title>Page B</title><p>b</p>");
        server.Add("/counted", "<title>Load {count}</title>");
        server.Add("/same-1", "<title>Same</title><p>one</p>");
        server.Add("/same-2", "<title>Same</title><p>two</p>");
        server.AddSlow("/slow", "<title>Slow</title>", 3000);
        server.Add("/surrogate", "<title>x</title><script>document.title='A\\uD800B'</script>");
        ASSERT_TRUE(server.Start());
    }

    void TearDown() override
    {
        if (stopped > 0)
            shell.Signal(-stopped, "CONT");
    }

    // The browser started, and its first page shown: Chromium is running.
    bool StartWithPage(const std::string& path, const std::string& caption)
    {
        if (!browser.Start(FolderOfThisProgram() + "browser-run-" + std::to_string(GetCurrentProcessId()), {}))
            return false;
        browser.Go(server.Address(path));
        if (!CaptionBecomes(caption, kStartDeadlineMs))
            return false;
        chromium = ChromiumPidIn(RunFolderOf(browser.ProcessId()));
        return chromium > 0;
    }

    bool CaptionBecomes(const std::string& caption, DWORD deadlineMs = kPageDeadlineMs)
    {
        return PumpUntil([&] { return CaptionOf(browser) == caption; }, deadlineMs);
    }

    bool TabCaptionBecomes(int index, const std::string& caption, DWORD deadlineMs = kPageDeadlineMs)
    {
        return PumpUntil([&] { return TabCaptionOf(browser, index) == caption; }, deadlineMs);
    }

    bool PageSays(const std::string& heading, DWORD deadlineMs)
    {
        return PumpUntil([&] { return StartsWith(TextOf(VisiblePageOf(browser)), heading); }, deadlineMs);
    }

    PageServer server;
    BrowserRun browser;
    UnixShell shell{FolderOfThisProgram() + "unix-" + std::to_string(GetCurrentProcessId())};
    int chromium = 0;
    int stopped = 0;
};

// A title of 16 MB: the browser lives on and shows what Chromium would
// show of it. A title changed tens of thousands of times a second: the
// window answers, a tab added meanwhile loads, and closing the tab ends the
// page at once.
TEST_F(BrowserUnderAttack, HugeTitleAndTitleFlood)
{
    server.Add("/huge", "<title>x</title><script>document.title='a'.repeat(4095)+'\\uD83D\\uDE00'+"
                        "'b'.repeat(16*1024*1024)</script>");
    server.Add("/flood", "<title>Flood</title><script>var n=0,end=Date.now()+20000;"
                         "function flood(){for(var i=0;i<100;i++)document.title='t'+(n++);"
                         "if(Date.now()<end)setTimeout(flood,0);else document.title='Flood done'}"
                         "setTimeout(flood,0);setInterval(function(){new Image().src='/alive?'+n},100)</script>");
    ASSERT_TRUE(StartWithPage("/a", "Page A"));

    browser.Go(server.Address("/huge"));
    EXPECT_TRUE(PumpUntil([&] { return CaptionLengthOf(browser) == 4095 || !Answers(browser, 100); }, kPageDeadlineMs))
        << "caption of " << CaptionLengthOf(browser) << " characters";
    ASSERT_EQ(WaitForSingleObject(browser.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the browser ended";
    EXPECT_EQ(CaptionOf(browser).substr(0, 8), "aaaaaaaa");

    browser.Go(server.Address("/flood"));
    ASSERT_TRUE(PumpUntil([&] { return CaptionOf(browser).compare(0, 1, "t") == 0; }, kPageDeadlineMs));
    // The flood is seen for what it is and slowed down: the page's count
    // in its title shows how fast it goes.
    auto changes = [&] { return std::atol(CaptionOf(browser).c_str() + 1); };
    const DWORD floodSeen = GetTickCount();
    const long first = changes();
    PumpUntil([] { return false; }, 1000);
    const double fullSpeed = (changes() - first) * 1000.0 / Elapsed(floodSeen);
    double lately = fullSpeed;
    const bool slowed = PumpUntil([&] {
        const long before = changes();
        const DWORD at = GetTickCount();
        PumpUntil([] { return false; }, 1000);
        lately = (changes() - before) * 1000.0 / Elapsed(at);
        return lately < fullSpeed / 4;
    }, 15000);
    std::printf("the page changed its title %.0f times a second, %.0f after %lu ms\n", fullSpeed, lately,
                static_cast<unsigned long>(Elapsed(floodSeen)));
    EXPECT_TRUE(slowed);

    DWORD took = 0;
    SendCommand(browser, kAddCommand);
    EXPECT_TRUE(Answers(browser, kAnswerBoundMs, &took));
    EXPECT_TRUE(PumpUntil([&] { return browser.TabCount() == 2; }, kAnswerBoundMs));
    const DWORD asked = GetTickCount();
    browser.Go(server.Address("/b"));
    EXPECT_TRUE(CaptionBecomes("Page B", kEffectBoundMs)) << "caption: " << CaptionOf(browser);
    std::printf("during the flood: the window answered in %lu ms, a new tab loaded in %lu ms\n",
                static_cast<unsigned long>(took), static_cast<unsigned long>(Elapsed(asked)));

    auto pings = [&] { return static_cast<int>(server.Queries("/alive").size()); };
    ASSERT_TRUE(PressTabClose(browser, 0));
    EXPECT_TRUE(PumpUntil([&] { return browser.TabCount() == 1; }, kAnswerBoundMs));
    PumpUntil([] { return false; }, 1000);
    const int pingsAfterASecond = pings();
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(pings(), pingsAfterASecond) << "the closed tab's page still runs";
    EXPECT_EQ(browser.Close(), 0);
}

// Chromium stopped outright: Back, Forward, Refresh, Stop, Add and GO
// leave the window answering; once Chromium goes on, the tab added
// meanwhile loads what was typed into it.
TEST_F(BrowserUnderAttack, StoppedChromiumNeverFreezesTheWindow)
{
    ASSERT_TRUE(StartWithPage("/a", "Page A"));
    browser.Go(server.Address("/b"));
    ASSERT_TRUE(CaptionBecomes("Page B"));
    ASSERT_TRUE(shell.Signal(-chromium, "STOP"));
    stopped = chromium;

    struct Step {
        const char* name;
        std::function<void()> act;
    } const steps[] = {
        {"Back", [&] { SendCommand(browser, kBackCommand); }},
        {"Forward", [&] { SendCommand(browser, kForwardCommand); }},
        {"Refresh", [&] { SendCommand(browser, kRefreshCommand); }},
        {"Stop", [&] { SendCommand(browser, kStopCommand); }},
        {"Add", [&] { SendCommand(browser, kAddCommand); }},
        {"GO", [&] { browser.Go(server.Address("/counted")); }},
    };
    for (const Step& step : steps) {
        step.act();
        DWORD took = 0;
        const bool answered = Answers(browser, kAnswerBoundMs, &took);
        std::printf("%s with Chromium stopped: the window answered after %lu ms\n", step.name,
                    static_cast<unsigned long>(took));
        EXPECT_TRUE(answered) << step.name;
    }
    EXPECT_EQ(browser.TabCount(), 2);

    ASSERT_TRUE(shell.Signal(-chromium, "CONT"));
    stopped = 0;
    EXPECT_TRUE(CaptionBecomes("Load 1")) << "caption: " << CaptionOf(browser);
    EXPECT_EQ(browser.Close(), 0);
}

// A Chromium that holds its pipes and never answers: the window shows at
// once, Add opens a tab that says the engine is not available, and the
// browser closes with 0.
TEST_F(BrowserUnderAttack, ChromiumThatNeverAnswersLeavesTheBrowserWorking)
{
    std::string standIn;
    ASSERT_TRUE(shell.WriteProgram("silent-chromium.sh", "#!/bin/sh\nexec sleep 600\n", standIn));
    const DWORD started = GetTickCount();
    ASSERT_TRUE(browser.Start(FolderOfThisProgram() + "browser-silent-" + std::to_string(GetCurrentProcessId()),
                              {{L"PELITRAVION_CHROMIUM", std::wstring(standIn.begin(), standIn.end())}}));
    const DWORD shown = Elapsed(started);
    std::printf("the window showed after %lu ms\n", static_cast<unsigned long>(shown));
    EXPECT_LE(shown, 10000u);

    SendCommand(browser, kAddCommand);
    DWORD took = 0;
    EXPECT_TRUE(Answers(browser, kAnswerBoundMs, &took));
    EXPECT_TRUE(PumpUntil([&] { return browser.TabCount() == 1; }, kAnswerBoundMs)) << "Add opened no tab";
    browser.Go(server.Address("/a"));
    EXPECT_TRUE(Answers(browser, kAnswerBoundMs, &took));
    EXPECT_TRUE(PageSays(kUnavailableHeading, kStartDeadlineMs)) << "the tab says: " << TextOf(VisiblePageOf(browser));
    std::printf("told after %lu ms\n", static_cast<unsigned long>(Elapsed(started)));

    const std::string folder = RunFolderOf(browser.ProcessId());
    EXPECT_EQ(browser.Close(), 0);
    EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
        << folder << " is left behind";
}

// A renderer killed, as one whose page ran out of memory: the tab says so
// and Refresh loads it again. Chromium killed: the tab says so, Add and GO
// start it again, and the old tab reloads with Refresh.
TEST_F(BrowserUnderAttack, CrashAndEndOfChromiumAreToldAndRecovered)
{
    ASSERT_TRUE(StartWithPage("/counted", "Load 1"));
    for (int renderer : RendererPidsOfGroup(chromium))
        shell.Signal(renderer, "KILL");
    EXPECT_TRUE(PageSays(kCrashedHeading, kEffectBoundMs)) << "the tab says: " << TextOf(VisiblePageOf(browser));
    EXPECT_GT(DarkPixelsOnScreen(VisiblePageOf(browser)), 50) << "no words on the screen";
    SendCommand(browser, kRefreshCommand);
    EXPECT_TRUE(CaptionBecomes("Load 2")) << "caption: " << CaptionOf(browser);
    EXPECT_EQ(TextOf(VisiblePageOf(browser)), "");

    ASSERT_TRUE(shell.Signal(-chromium, "KILL"));
    EXPECT_TRUE(PageSays(kGoneHeading, kEffectBoundMs)) << "the tab says: " << TextOf(VisiblePageOf(browser));
    SendCommand(browser, kAddCommand);
    EXPECT_TRUE(PumpUntil([&] { return browser.TabCount() == 2; }, kAnswerBoundMs)) << "Add opened no tab";
    browser.Go(server.Address("/a"));
    EXPECT_TRUE(CaptionBecomes("Page A", kStartDeadlineMs)) << "Chromium was not started again";

    // The first tab again: it reloads into the new Chromium.
    ASSERT_TRUE(PressTabClose(browser, 1));
    ASSERT_TRUE(PumpUntil([&] { return browser.TabCount() == 1; }, kAnswerBoundMs));
    SendCommand(browser, kRefreshCommand);
    EXPECT_TRUE(CaptionBecomes("Load 3")) << "caption: " << CaptionOf(browser);
    EXPECT_EQ(browser.Close(), 0);
}

// A page whose script never yields: a typed address of the same site,
// Refresh, Stop while it is still loading, and closing its tab take effect.
TEST_F(BrowserUnderAttack, PageWhoseScriptNeverYieldsCannotTrapItsTab)
{
    server.Add("/hang", "<title>Hang {count}</title><script>onload=function(){new Image().src='/hanging';"
                        "setTimeout(function(){while(true){}},50)}</script>");
    // Never loaded: the script runs before the document ends.
    server.Add("/stuck", "<title>Stuck</title><script>while(true){}</script><p>never");
    ASSERT_TRUE(StartWithPage("/a", "Page A"));
    // The page is in its script once it reported its hang, or, for one that
    // never ends loading, once it was fetched and a moment has passed.
    auto hung = [&](const std::string& path, const std::string& caption) {
        const std::string reported = caption.empty() ? path : "/hanging";
        const int before = server.Requests(reported);
        browser.Go(server.Address(path));
        if (!PumpUntil([&] { return server.Requests(reported) > before; }, kPageDeadlineMs) ||
            !(caption.empty() || CaptionBecomes(caption)))
            return false;
        // The script runs by now.
        PumpUntil([] { return false; }, 500);
        return true;
    };
    struct Step {
        const char* name;
        std::function<bool()> hang;
        std::function<void()> act;
        std::string caption;
        std::string orCaption;
    } const steps[] = {
        {"a typed address", [&] { return hung("/hang", "Hang 1"); }, [&] { browser.Go(server.Address("/b")); },
         "Page B", "Page B"},
        {"Refresh", [&] { return hung("/hang", "Hang 2"); }, [&] { SendCommand(browser, kRefreshCommand); }, "Hang 3",
         "Hang 3"},
        // The page never reported its title: the caption is what Chromium
        // shows for it, its title if that reached Chromium, else its address.
        {"Stop", [&] { return hung("/stuck", ""); }, [&] { SendCommand(browser, kStopCommand); }, "Stuck",
         server.Address("/stuck").substr(std::string("http://").size())},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.hang()) << "caption: " << CaptionOf(browser) << ", " << server.Requests("/hanging")
                                 << " reports of a hang";
        const DWORD asked = GetTickCount();
        step.act();
        const bool done = PumpUntil([&] {
            const std::string caption = CaptionOf(browser);
            return caption == step.caption || caption == step.orCaption;
        }, kEffectBoundMs);
        std::printf("%s on a page that never yields: %s after %lu ms\n", step.name,
                    done ? "took effect" : "nothing", static_cast<unsigned long>(Elapsed(asked)));
        EXPECT_TRUE(done) << "caption: " << CaptionOf(browser);
    }

    ASSERT_TRUE(hung("/hang", "Hang 4"));
    SendCommand(browser, kAddCommand);
    ASSERT_TRUE(PumpUntil([&] { return browser.TabCount() == 2; }, kAnswerBoundMs));
    const DWORD asked = GetTickCount();
    ASSERT_TRUE(PressTabClose(browser, 0));
    EXPECT_TRUE(PumpUntil([&] { return browser.TabCount() == 1; }, kAnswerBoundMs));
    // Its renderer no longer runs the script.
    auto busyRenderers = [&] {
        int busy = 0;
        for (int renderer : RendererPidsOfGroup(chromium)) {
            const long long before = CpuTicksOf(renderer);
            PumpUntil([] { return false; }, 100);
            if (UnixProcessExists(renderer) && CpuTicksOf(renderer) - before > 5)
                ++busy;
        }
        return busy;
    };
    EXPECT_TRUE(PumpUntil([&] { return busyRenderers() == 0; }, kEffectBoundMs));
    std::printf("closing the tab: no renderer busy after %lu ms\n", static_cast<unsigned long>(Elapsed(asked)));
    EXPECT_EQ(browser.Close(), 0);
}

// The loading caption always gives way: a page with the same title as the
// one before, an address Chromium refuses, Stop, a title that is not
// well-formed text; an error page leaves the typed address in the box.
TEST_F(BrowserUnderAttack, LoadingCaptionAlwaysGivesWayAndErrorPagesKeepTheAddress)
{
    ASSERT_TRUE(StartWithPage("/same-1", "Same"));
    struct Step {
        const char* name;
        std::function<void()> act;
        std::string tab;
    } const steps[] = {
        {"the same title", [&] { browser.Go(server.Address("/same-2")); }, "Same"},
        {"an address Chromium refuses", [&] { browser.Go("http://"); }, "Same"},
        {"Stop", [&] {
             const int before = server.Requests("/slow");
             browser.Go(server.Address("/slow"));
             PumpUntil([&] { return server.Requests("/slow") > before; }, kPageDeadlineMs);
             SendCommand(browser, kStopCommand);
         }, "Same"},
        // U+FFFD has no GBK form: the caption shows it as a question mark.
        {"a lone surrogate", [&] { browser.Go(server.Address("/surrogate")); }, "A?B"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_TRUE(TabCaptionBecomes(0, step.tab, kEffectBoundMs)) << "tab: " << TabCaptionOf(browser, 0);
    }

    const std::string unreachable = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/nothing";
    browser.Go(unreachable);
    EXPECT_TRUE(CaptionBecomes("127.0.0.1")) << "caption: " << CaptionOf(browser);
    EXPECT_EQ(AddressBoxTextOf(browser), unreachable);
    EXPECT_EQ(browser.Close(), 0);
}

// The browser killed outright: what Chromium wrote outside its profile,
// its own folder in the temporary folder among it, goes with the run.
TEST_F(BrowserUnderAttack, KilledBrowserLeavesNothingOfChromiumOutsideTheRunFolder)
{
    ASSERT_TRUE(StartWithPage("/a", "Page A"));
    const std::string folder = RunFolderOf(browser.ProcessId());
    const std::string run = UnixPathOf(folder) + "/";
    UnixResult link = shell.Run("readlink " + devtools::ShellQuoted(run + "profile/SingletonSocket"));
    ASSERT_TRUE(link.finished);
    EXPECT_TRUE(StartsWith(link.output, run)) << "Chromium's own folder: " << link.output;
    const std::string singletonFolder = link.output.substr(0, link.output.find_last_of('/'));
    ASSERT_FALSE(singletonFolder.empty());

    browser.Kill();
    EXPECT_TRUE(PumpUntil([&] {
        UnixResult left = shell.Run("test -e " + devtools::ShellQuoted(singletonFolder));
        return left.finished && left.status != 0;
    }, 10000)) << singletonFolder << " is left behind";
    EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
        << folder << " is left behind";
}

}  // namespace
