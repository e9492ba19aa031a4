// The engine library on a real Chromium against hostile pages of the test's
// own, and against a Chromium made to fail on purpose: stopped, killed, its
// renderers killed, or a stand-in that never answers. What the caller must
// see each time: its calls return at once, the view says what happened, and
// what the user asks for next takes effect. Timing bounds are generous for a
// loaded machine; the figures measured are printed.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "tests/engine/support/chromium_process.h"
#include "tests/engine/support/engine_library.h"
#include "tests/engine/support/unix_shell.h"
#include "tests/support/waiting.h"

#include "engines/devtools/chromium_launch.h"
#include "ui/support/guards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPageDeadlineMs = 15000;
// Several Chromiums starting at once under Wine take their time.
constexpr DWORD kStartDeadlineMs = 60000;
constexpr int kOffScreen = -5000;
// A call from the browser never waits on Chromium: it returns within this.
constexpr DWORD kCallBoundMs = 1000;
// What the user asks for takes effect within a second; a loaded machine is
// allowed three.
constexpr DWORD kEffectBoundMs = 3000;

// The first lines the view shows in place of its page.
const wchar_t kCrashedHeading[] = L"\x9875\x9762\x5DF2\x5D29\x6E83";                 // 页面已崩溃
const wchar_t kGoneHeading[] = L"\x6D4F\x89C8\x5F15\x64CE\x5DF2\x9000\x51FA";          // 浏览引擎已退出
const wchar_t kUnavailableHeading[] = L"\x6D4F\x89C8\x5F15\x64CE\x4E0D\x53EF\x7528";   // 浏览引擎不可用

std::string FolderOfThisProgram()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

DWORD Elapsed(DWORD since)
{
    return GetTickCount() - since;
}

DWORD Timed(const std::function<void()>& call)
{
    const DWORD start = GetTickCount();
    call();
    return Elapsed(start);
}

bool StartsWith(const std::wstring& text, const wchar_t* start)
{
    return text.compare(0, lstrlenW(start), start) == 0;
}


// The engine's views on one Chromium, and the means to hurt it.
class EngineUnderAttack : public ::testing::Test {
protected:
    void SetUp() override
    {
        Heard = Notifications();
        AddPages();
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(engine.Load()) << "node.dll or one of its entry points is missing";
        engine.init();
        view = MakeView();
        ASSERT_NE(view, 0u);
        ASSERT_TRUE(Open(view, "/ready", "Ready", kStartDeadlineMs)) << "Chromium did not start";
        folder = RunFolderOf(GetCurrentProcessId());
        chromium = ChromiumPidIn(folder);
        ASSERT_GT(chromium, 0) << folder;
    }

    void TearDown() override
    {
        if (stopped)
            shell.Signal(-chromium, "CONT");
        for (WebView open : views)
            engine.destroyWebWindow(open);
        engine.Release();
    }

    void AddPages()
    {
        server.Add("/ready", "<title>Ready</title>");
        server.Add("/a", "<title>Page A</title><p>a</p>");
        server.Add("/b", "<title>Page B</title><p>b</p>");
        server.Add("/counted", "<title>Load {count}</title><style>html,body{margin:0;height:100%;"
                               "background:rgb(0,128,255)}</style>");
        server.Add("/same-1", "<title>Same</title><p>one</p>");
        server.Add("/same-2", "<title>Same</title><p>two</p>");
        server.AddSlow("/slow", "<title>Slow</title>", 3000);
        server.Add("/surrogate", "<title>x</title><script>document.title='A\\uD800B'</script>");
    }

    WebView MakeView()
    {
        WebView made = engine.createWebWindow(0, nullptr, kOffScreen, kOffScreen, 800, 500);
        if (made == 0)
            return 0;
        ListenTo(engine, made);
        engine.showWindow(made, 1);
        views.push_back(made);
        return made;
    }

    void Close(WebView closed)
    {
        views.erase(std::remove(views.begin(), views.end(), closed), views.end());
        engine.destroyWebWindow(closed);
    }

    std::vector<std::string> TitlesOf(WebView of) const
    {
        std::vector<std::string> titles;
        for (std::size_t index = 0; index < Heard.titles.size(); ++index) {
            if (Heard.titleViews[index] == of)
                titles.push_back(Heard.titles[index]);
        }
        return titles;
    }

    std::vector<std::string> AddressesOf(WebView of) const
    {
        std::vector<std::string> addresses;
        for (std::size_t index = 0; index < Heard.addresses.size(); ++index) {
            if (Heard.addressViews[index] == of)
                addresses.push_back(Heard.addresses[index]);
        }
        return addresses;
    }

    std::size_t CountOf(WebView of, const std::string& title) const
    {
        std::vector<std::string> titles = TitlesOf(of);
        return static_cast<std::size_t>(std::count(titles.begin(), titles.end(), title));
    }

    bool HeardTitle(WebView of, const std::string& title, DWORD deadlineMs = kPageDeadlineMs)
    {
        return PumpUntil([&] {
            std::vector<std::string> titles = TitlesOf(of);
            return !titles.empty() && titles.back() == title;
        }, deadlineMs);
    }

    bool Open(WebView into, const std::string& path, const std::string& title, DWORD deadlineMs = kPageDeadlineMs)
    {
        engine.loadURL(into, server.Address(path).c_str());
        return HeardTitle(into, title, deadlineMs) &&
               PumpUntil([&] { return engine.isLoadComplete(into) != 0; }, kPageDeadlineMs);
    }

    // Whether no renderer of the group keeps a processor busy: one whose
    // tab was closed may take a moment to end, and Chromium may hand a new
    // tab of the same site to it meanwhile.
    bool RenderersIdle()
    {
        std::vector<int> renderers = RendererPidsOfGroup(chromium);
        std::vector<long long> ticks;
        for (int renderer : renderers)
            ticks.push_back(CpuTicksOf(renderer));
        PumpUntil([] { return false; }, 200);
        for (std::size_t index = 0; index < renderers.size(); ++index) {
            if (UnixProcessExists(renderers[index]) && CpuTicksOf(renderers[index]) - ticks[index] > 5)
                return false;
        }
        return true;
    }

    std::wstring NoticeOf(WebView of)
    {
        wchar_t text[512] = {};
        GetWindowTextW(engine.getWindowHandle(of), text, 512);
        return text;
    }

    // Dark pixels of the view as it paints itself: the notice's letters.
    int DarkPixelsOf(WebView of)
    {
        HWND window = engine.getWindowHandle(of);
        RECT client = {};
        GetClientRect(window, &client);
        WindowDC screen(window);
        HDC memory = CreateCompatibleDC(screen.get());
        HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), client.right, client.bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        int dark = 0;
        for (int y = 0; y < client.bottom; y += 2) {
            for (int x = 0; x < client.right; x += 2) {
                COLORREF pixel = GetPixel(memory, x, y);
                if (GetRValue(pixel) < 128 && GetGValue(pixel) < 128 && GetBValue(pixel) < 128)
                    ++dark;
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return dark;
    }

    PageServer server;
    EngineLibrary engine;
    UnixShell shell{FolderOfThisProgram() + "unix-" + std::to_string(GetCurrentProcessId())};
    WebView view = 0;
    std::vector<WebView> views;
    std::string folder;
    int chromium = 0;
    bool stopped = false;
};

// A title of many megabytes is cut to Chromium's own limit for tab titles,
// counted in UTF-16 units, never through a surrogate pair; the engine goes on.
TEST_F(EngineUnderAttack, HugeTitleIsCutToChromiumsLimit)
{
    server.Add("/huge", "<title>x</title><script>document.title="
                        "'a'.repeat(4095)+'\\uD83D\\uDE00'+'b'.repeat(16*1024*1024)</script>");
    server.Add("/at-limit", "<title>x</title><script>document.title='c'.repeat(4094)+'\\uD83D\\uDE00'</script>");
    struct Case {
        const char* page;
        std::string title;
    } const cases[] = {
        {"/huge", std::string(4095, 'a')},
        {"/at-limit", std::string(4094, 'c') + "\xF0\x9F\x98\x80"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.page);
        const std::size_t heardBefore = TitlesOf(view).size();
        engine.loadURL(view, server.Address(row.page).c_str());
        ASSERT_TRUE(PumpUntil([&] {
            std::vector<std::string> titles = TitlesOf(view);
            return titles.size() > heardBefore && titles.back().size() > 1000;
        }, kPageDeadlineMs));
        const std::string heard = TitlesOf(view).back();
        std::printf("%s: a title of %u bytes heard\n", row.page, static_cast<unsigned>(heard.size()));
        EXPECT_EQ(heard.size(), row.title.size());
        EXPECT_TRUE(heard == row.title);
    }
    EXPECT_TRUE(Open(view, "/a", "Page A"));
}

// A page that sets its title tens of thousands of times a second: the
// caller hears a few a second and the last one; the page is slowed down
// until Chromium has time for the rest again, and a new view, its page and
// its load go through; closing the page ends it at once. The page's titles
// count its changes, so the test sees how fast it goes.
TEST_F(EngineUnderAttack, TitleFloodIsPacedSlowedDownAndCommandsStillGetThrough)
{
    server.Add("/flood", "<title>Flood</title><script>var n=0,end=Date.now()+16000;"
                         "function flood(){for(var i=0;i<100;i++)document.title='t'+(n++);"
                         "if(Date.now()<end)setTimeout(flood,0);else document.title='Flood done'}"
                         "setTimeout(flood,0);setInterval(function(){new Image().src='/alive?'+n},100)</script>");
    struct Count {
        DWORD at;
        long changes;
    };
    std::vector<Count> counts;
    auto lastCount = [&] {
        std::vector<std::string> titles = TitlesOf(view);
        if (!titles.empty() && titles.back().size() > 1 && titles.back()[0] == 't' &&
            (counts.empty() || std::atol(titles.back().c_str() + 1) != counts.back().changes))
            counts.push_back({GetTickCount(), std::atol(titles.back().c_str() + 1)});
        return !counts.empty();
    };
    // Changes a second over the last second or so of titles heard.
    auto rate = [&] {
        for (std::size_t index = counts.size(); index-- > 0;) {
            const DWORD span = counts.back().at - counts[index].at;
            if (span >= 900)
                return (counts.back().changes - counts[index].changes) * 1000.0 / span;
        }
        return -1.0;
    };
    engine.loadURL(view, server.Address("/flood").c_str());
    ASSERT_TRUE(PumpUntil(lastCount, kPageDeadlineMs));
    const std::size_t titlesBefore = TitlesOf(view).size();
    const DWORD floodSeen = GetTickCount();
    PumpUntil([&] { lastCount(); return rate() > 0; }, 3000);
    const double fullSpeed = rate();
    // Chromium carries out the slowing down once it has worked through
    // what the page sent it so far, which takes it a while.
    const bool slowed = PumpUntil([&] { lastCount(); return rate() > 0 && rate() < fullSpeed / 4; }, 12000);
    std::printf("the page changed its title %.0f times a second, %.0f after %lu ms\n", fullSpeed, rate(),
                static_cast<unsigned long>(Elapsed(floodSeen)));
    EXPECT_TRUE(slowed) << "the flood goes on at full speed";

    WebView other = 0;
    const DWORD made = Timed([&] { other = MakeView(); });
    ASSERT_NE(other, 0u);
    const DWORD asked = GetTickCount();
    engine.loadURL(other, server.Address("/b").c_str());
    EXPECT_TRUE(HeardTitle(other, "Page B", kEffectBoundMs));
    const DWORD loaded = Elapsed(asked);
    std::printf("during the flood: a view made in %lu ms, its page loaded in %lu ms\n",
                static_cast<unsigned long>(made), static_cast<unsigned long>(loaded));
    EXPECT_LE(made, kCallBoundMs);

    PumpUntil([] { return false; }, 1000);
    const double seconds = Elapsed(floodSeen) / 1000.0;
    const double perSecond = (TitlesOf(view).size() - titlesBefore) / seconds;
    std::printf("titles heard during the flood: %.1f a second over %.1f s\n", perSecond, seconds);
    EXPECT_LE(perSecond, 6.0);

    EXPECT_TRUE(HeardTitle(view, "Flood done", 20000)) << "the last title never came";
    auto pings = [&] { return static_cast<int>(server.Queries("/alive").size()); };
    const int pingsAtClose = pings();
    EXPECT_GT(pingsAtClose, 0);
    Close(view);
    PumpUntil([] { return false; }, 1000);
    const int pingsAfterASecond = pings();
    PumpUntil([] { return false; }, 1500);
    std::printf("pings after close: %d in the first second, %d after it\n", pingsAfterASecond - pingsAtClose,
                pings() - pingsAfterASecond);
    EXPECT_EQ(pings(), pingsAfterASecond) << "the closed page still runs";
}

// Chromium stopped outright: no call waits for it. A view made meanwhile
// shows an empty page and gets its page, and its first load, when Chromium
// goes on.
TEST_F(EngineUnderAttack, StoppedChromiumHoldsUpNoCall)
{
    ASSERT_TRUE(Open(view, "/a", "Page A"));
    ASSERT_TRUE(Open(view, "/b", "Page B"));
    ASSERT_TRUE(engine.canGoBack(view));
    ASSERT_TRUE(shell.Signal(-chromium, "STOP"));
    stopped = true;

    WebView made = 0;
    struct Call {
        const char* name;
        std::function<void()> call;
    } const calls[] = {
        {"wkeCanGoBack", [&] { EXPECT_TRUE(engine.canGoBack(view)); }},
        {"wkeCanGoForward", [&] { engine.canGoForward(view); }},
        {"wkeIsLoadComplete", [&] { engine.isLoadComplete(view); }},
        {"wkeGoBack", [&] { engine.goBack(view); }},
        {"wkeGoForward", [&] { engine.goForward(view); }},
        {"wkeStopLoading", [&] { engine.stopLoading(view); }},
        {"wkeReload", [&] { engine.reload(view); }},
        {"wkeLoadURL", [&] { engine.loadURL(view, server.Address("/a").c_str()); }},
        {"wkeCreateWebWindow", [&] { made = MakeView(); }},
        {"wkeLoadURL of the new view", [&] { engine.loadURL(made, server.Address("/counted").c_str()); }},
        {"wkeShowWindow", [&] { engine.showWindow(made, 0); engine.showWindow(made, 1); }},
        {"wkeGetURL", [&] { engine.getURL(view); }},
    };
    for (const Call& call : calls) {
        const DWORD took = Timed(call.call);
        std::printf("%s with Chromium stopped: %lu ms\n", call.name, static_cast<unsigned long>(took));
        EXPECT_LE(took, kCallBoundMs) << call.name;
        PumpUntil([] { return false; }, 50);
    }
    ASSERT_NE(made, 0u);
    // Until Chromium answers, the new view is an empty page.
    EXPECT_EQ(DarkPixelsOf(made), 0);
    EXPECT_TRUE(NoticeOf(made).empty());

    ASSERT_TRUE(shell.Signal(-chromium, "CONT"));
    stopped = false;
    EXPECT_TRUE(HeardTitle(made, "Load 1", kPageDeadlineMs)) << "the view made meanwhile never loaded";
    EXPECT_TRUE(Open(view, "/b", "Page B"));
}

// A renderer that ends (as one whose page ran out of memory does): the view
// says so in its own area instead of showing the last frame; Refresh loads
// the page again.
TEST_F(EngineUnderAttack, CrashedPageIsToldAndRefreshLoadsItAgain)
{
    ASSERT_TRUE(Open(view, "/counted", "Load 1"));
    std::vector<int> renderers = RendererPidsOfGroup(chromium);
    ASSERT_FALSE(renderers.empty());
    for (int renderer : renderers)
        shell.Signal(renderer, "KILL");
    const DWORD killed = GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return StartsWith(NoticeOf(view), kCrashedHeading); }, kEffectBoundMs))
        << "the view does not say the page crashed";
    std::printf("crash told after %lu ms\n", static_cast<unsigned long>(Elapsed(killed)));
    EXPECT_GT(DarkPixelsOf(view), 100) << "no words drawn in the view";

    engine.reload(view);
    EXPECT_TRUE(HeardTitle(view, "Load 2", kPageDeadlineMs));
    EXPECT_TRUE(NoticeOf(view).empty());
}

// Chromium killed outright: every view says so; the next view starts it
// again, and Refresh loads each old view's page into the new one.
TEST_F(EngineUnderAttack, EndedChromiumIsToldAndStartedAgain)
{
    ASSERT_TRUE(Open(view, "/counted", "Load 1"));
    ASSERT_TRUE(shell.Signal(-chromium, "KILL"));
    const DWORD killed = GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return StartsWith(NoticeOf(view), kGoneHeading); }, kEffectBoundMs))
        << "the view does not say Chromium ended";
    std::printf("end told after %lu ms\n", static_cast<unsigned long>(Elapsed(killed)));
    EXPECT_GT(DarkPixelsOf(view), 100) << "no words drawn in the view";
    EXPECT_FALSE(engine.canGoBack(view));

    WebView other = 0;
    const DWORD made = Timed([&] { other = MakeView(); });
    ASSERT_NE(other, 0u) << "no view after Chromium ended";
    EXPECT_LE(made, kCallBoundMs);
    EXPECT_TRUE(Open(other, "/b", "Page B", kStartDeadlineMs)) << "Chromium was not started again";

    engine.reload(view);
    EXPECT_TRUE(HeardTitle(view, "Load 2", kPageDeadlineMs)) << "the old view was not loaded again";
    EXPECT_TRUE(NoticeOf(view).empty());
    EXPECT_TRUE(Open(view, "/a", "Page A"));
    EXPECT_TRUE(PumpUntil([&] { return !UnixProcessExists(chromium); }, 5000));
}

// A page whose script never yields, once or again and again: the user's
// typed address (this site or another), Refresh, Stop, Back and closing
// the tab still take effect.
TEST_F(EngineUnderAttack, ScriptThatNeverYieldsCannotTrapItsTab)
{
    const char hangs[] = "<script>onload=function(){new Image().src='/hanging';"
                         "setTimeout(function(){while(true){}},50)}</script>";
    const char hangsAgain[] = "<script>onload=function(){new Image().src='/hanging';setTimeout(function(){"
                              "setInterval(function(){var t=Date.now();while(Date.now()-t<100000){}},0)},50)}</script>";
    server.Add("/hang", std::string("<title>Hang</title>") + hangs);
    server.Add("/rehang", std::string("<title>Rehang</title>") + hangsAgain);
    const std::string otherSite = "http://localhost:" + server.Address("/b").substr(std::string("http://127.0.0.1:").size());

    struct Page {
        const char* path;
        const char* title;
    } const pages[] = {{"/hang", "Hang"}, {"/rehang", "Rehang"}};
    struct Action {
        const char* name;
        std::function<void(WebView)> act;
        std::function<bool(WebView, const Page&, int requestsBefore)> tookEffect;
    } const actions[] = {
        {"a typed address of the same site",
         [&](WebView tab) { engine.loadURL(tab, server.Address("/a").c_str()); },
         [&](WebView tab, const Page&, int) { std::vector<std::string> t = TitlesOf(tab);
                                              return !t.empty() && t.back() == "Page A"; }},
        {"a typed address of another site", [&](WebView tab) { engine.loadURL(tab, otherSite.c_str()); },
         [&](WebView tab, const Page&, int) { std::vector<std::string> t = TitlesOf(tab);
                                              return !t.empty() && t.back() == "Page B"; }},
        {"Refresh", [&](WebView tab) { engine.reload(tab); },
         [&](WebView tab, const Page& page, int before) {
             return server.Requests(page.path) > before && CountOf(tab, page.title) >= 2; }},
        {"Back", [&](WebView tab) { engine.goBack(tab); },
         [&](WebView tab, const Page&, int) { std::vector<std::string> t = TitlesOf(tab);
                                              return !t.empty() && t.back() == "Ready"; }},
        {"Stop", [&](WebView tab) { engine.stopLoading(tab); },
         [&](WebView tab, const Page& page, int) { return CountOf(tab, page.title) >= 2; }},
    };
    for (const Page& page : pages) {
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(page.path) + ", " + action.name);
            WebView tab = MakeView();
            ASSERT_NE(tab, 0u);
            const int readyBefore = server.Requests("/ready");
            ASSERT_TRUE(Open(tab, "/ready", "Ready")) << ::testing::PrintToString(TitlesOf(tab)) << " complete "
                                                      << static_cast<int>(engine.isLoadComplete(tab)) << " requests "
                                                      << server.Requests("/ready") - readyBefore << " addresses "
                                                      << ::testing::PrintToString(AddressesOf(tab));
            const int hangingBefore = server.Requests("/hanging");
            engine.loadURL(tab, server.Address(page.path).c_str());
            ASSERT_TRUE(HeardTitle(tab, page.title));
            ASSERT_TRUE(PumpUntil([&] { return server.Requests("/hanging") > hangingBefore; }, kPageDeadlineMs));
            PumpUntil([] { return false; }, 300);
            const int requestsBefore = server.Requests(page.path);
            const DWORD asked = GetTickCount();
            action.act(tab);
            const bool done = PumpUntil([&] { return action.tookEffect(tab, page, requestsBefore); }, kEffectBoundMs);
            std::printf("%s, %s: %s after %lu ms\n", page.path, action.name, done ? "took effect" : "nothing",
                        static_cast<unsigned long>(Elapsed(asked)));
            EXPECT_TRUE(done);
            Close(tab);
            EXPECT_TRUE(PumpUntil([&] { return RenderersIdle(); }, kPageDeadlineMs));
        }
    }

    // Closing: the renderer that runs the script ends.
    for (const Page& page : pages) {
        SCOPED_TRACE(std::string(page.path) + ", closing");
        WebView tab = MakeView();
        ASSERT_NE(tab, 0u);
        const int hangingBefore = server.Requests("/hanging");
        engine.loadURL(tab, server.Address(page.path).c_str());
        ASSERT_TRUE(PumpUntil([&] { return server.Requests("/hanging") > hangingBefore; }, kPageDeadlineMs));
        PumpUntil([] { return false; }, 300);
        // The renderer busy with the script: the one that used most time
        // in a moment's watch.
        int busy = 0;
        long long most = 0;
        std::vector<int> renderers = RendererPidsOfGroup(chromium);
        std::vector<long long> ticks;
        for (int renderer : renderers)
            ticks.push_back(CpuTicksOf(renderer));
        PumpUntil([] { return false; }, 500);
        for (std::size_t index = 0; index < renderers.size(); ++index) {
            const long long used = CpuTicksOf(renderers[index]) - ticks[index];
            if (used > most) {
                most = used;
                busy = renderers[index];
            }
        }
        ASSERT_GT(most, 10) << "no renderer busy with the script";
        const DWORD asked = GetTickCount();
        Close(tab);
        const bool ended = PumpUntil([&] { return !UnixProcessExists(busy); }, kEffectBoundMs);
        std::printf("%s, closing: the renderer %s after %lu ms\n", page.path, ended ? "ended" : "still runs",
                    static_cast<unsigned long>(Elapsed(asked)));
        EXPECT_TRUE(ended);
        EXPECT_TRUE(PumpUntil([&] { return RenderersIdle(); }, kPageDeadlineMs));
    }
}

// Every load that shows a document reports its title, the same text as
// before too; Stop, and a load that shows no new document, report the
// shown one's title again; ill-formed text arrives mended; an error page
// reports the address the caller asked for.
TEST_F(EngineUnderAttack, EveryLoadReportsItsTitleAndAnErrorPageTheAddressAsked)
{
    ASSERT_TRUE(Open(view, "/same-1", "Same"));
    ASSERT_EQ(CountOf(view, "Same"), 1u);
    struct Step {
        const char* name;
        std::function<void()> act;
    } const steps[] = {
        {"another page, the same title", [&] { engine.loadURL(view, server.Address("/same-2").c_str()); }},
        {"Refresh", [&] { engine.reload(view); }},
        {"Stop while a slow page is asked for", [&] {
             const int before = server.Requests("/slow");
             engine.loadURL(view, server.Address("/slow").c_str());
             PumpUntil([&] { return server.Requests("/slow") > before; }, kPageDeadlineMs);
             engine.stopLoading(view);
         }},
        {"an address Chromium refuses", [&] { engine.loadURL(view, "http://"); }},
        {"Stop with nothing loading", [&] { engine.stopLoading(view); }},
    };
    std::size_t expected = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        ++expected;
        EXPECT_TRUE(PumpUntil([&] { return CountOf(view, "Same") >= expected; }, kEffectBoundMs))
            << "titles heard: " << ::testing::PrintToString(TitlesOf(view));
        expected = CountOf(view, "Same");
    }

    EXPECT_TRUE(Open(view, "/surrogate", "A\xEF\xBF\xBD" "B")) << ::testing::PrintToString(TitlesOf(view));

    const std::string unreachable = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/nothing";
    const std::size_t titlesBefore = TitlesOf(view).size();
    engine.loadURL(view, unreachable.c_str());
    EXPECT_TRUE(PumpUntil([&] { return engine.isLoadComplete(view) && TitlesOf(view).size() > titlesBefore; },
                          kPageDeadlineMs));
    EXPECT_TRUE(PumpUntil([&] { return std::string(engine.getURL(view)) == unreachable; }, kPageDeadlineMs))
        << "address: " << engine.getURL(view);
    ASSERT_FALSE(AddressesOf(view).empty());
    EXPECT_EQ(AddressesOf(view).back(), unreachable);
    std::printf("the error page's title: %s\n", TitlesOf(view).back().c_str());
}

// Everything Chromium writes goes into the run's own folder: its home,
// temporary and configuration folders are there, crash reports are off,
// and the folder it keeps in the temporary folder goes with the run even
// when Chromium is killed.
TEST_F(EngineUnderAttack, ChromiumWritesOnlyIntoTheRunFolderWhichGoesEvenWhenKilled)
{
    const std::string run = UnixPathOf(folder) + "/";
    ASSERT_NE(run, "/");
    for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const std::string value = EnvironmentValueOf(chromium, name);
        EXPECT_EQ(value.compare(0, run.size(), run), 0) << name << "=" << value;
    }
    std::string commandLine;
    for (const UnixProcess& process : ProcessesOfGroup(chromium)) {
        if (process.pid == chromium)
            commandLine = process.commandLine;
    }
    EXPECT_NE(commandLine.find("--disable-breakpad"), std::string::npos) << commandLine;
    EXPECT_NE(commandLine.find("--crash-dumps-dir=" + run), std::string::npos) << commandLine;

    UnixResult link = shell.Run("readlink " + devtools::ShellQuoted(run + "profile/SingletonSocket"));
    ASSERT_TRUE(link.finished);
    const std::string singletonFolder = link.output.substr(0, link.output.find_last_of('/'));
    EXPECT_EQ(link.output.compare(0, run.size(), run), 0) << "Chromium's own folder: " << link.output;
    ASSERT_FALSE(singletonFolder.empty());

    ASSERT_TRUE(shell.Signal(-chromium, "KILL"));
    EXPECT_TRUE(PumpUntil([&] {
        UnixResult left = shell.Run("test -e " + devtools::ShellQuoted(singletonFolder));
        return left.finished && left.status != 0;
    }, 10000)) << singletonFolder << " is left behind";
    EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
        << folder << " is left behind";
}

// A Chromium that holds its pipes and never answers: every call returns at
// once, the view says the engine is not available, and the library goes
// with its stand-in.
class EngineWithoutAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string program;
        ASSERT_TRUE(shell.WriteProgram("silent-chromium.sh", "#!/bin/sh\nexec sleep 600\n", program));
        SetEnvironmentVariableA("PELITRAVION_CHROMIUM", program.c_str());
        ASSERT_TRUE(engine.Load());
    }

    void TearDown() override
    {
        engine.Release();
        SetEnvironmentVariableA("PELITRAVION_CHROMIUM", nullptr);
    }

    EngineLibrary engine;
    UnixShell shell{FolderOfThisProgram() + "unix-" + std::to_string(GetCurrentProcessId())};
};

TEST_F(EngineWithoutAnswers, CallsReturnAtOnceAndTheViewSaysTheEngineIsNotAvailable)
{
    const DWORD init = Timed([&] { engine.init(); });
    WebView view = 0;
    const DWORD made = Timed([&] { view = engine.createWebWindow(0, nullptr, kOffScreen, kOffScreen, 800, 500); });
    ASSERT_NE(view, 0u);
    engine.showWindow(view, 1);
    const DWORD load = Timed([&] { engine.loadURL(view, "http://127.0.0.1:9/"); });
    const DWORD back = Timed([&] { EXPECT_FALSE(engine.canGoBack(view)); });
    std::printf("without answers: wkeInit %lu ms, wkeCreateWebWindow %lu ms, wkeLoadURL %lu ms, wkeCanGoBack %lu ms\n",
                static_cast<unsigned long>(init), static_cast<unsigned long>(made), static_cast<unsigned long>(load),
                static_cast<unsigned long>(back));
    for (DWORD took : {init, made, load, back})
        EXPECT_LE(took, kCallBoundMs);

    const std::string folder = RunFolderOf(GetCurrentProcessId());
    ASSERT_TRUE(PumpUntil([&] { return ChromiumPidIn(folder) > 0; }, kPageDeadlineMs));
    const int standIn = ChromiumPidIn(folder);
    const DWORD started = GetTickCount();
    HWND window = engine.getWindowHandle(view);
    auto notice = [&] {
        wchar_t text[512] = {};
        GetWindowTextW(window, text, 512);
        return std::wstring(text);
    };
    ASSERT_TRUE(PumpUntil([&] { return StartsWith(notice(), kUnavailableHeading); }, kStartDeadlineMs));
    std::printf("told after %lu ms\n", static_cast<unsigned long>(Elapsed(started)));

    engine.destroyWebWindow(view);
    const DWORD released = Timed([&] { engine.Release(); });
    std::printf("library released in %lu ms\n", static_cast<unsigned long>(released));
    EXPECT_LE(released, 5000u);
    EXPECT_TRUE(PumpUntil([&] { return !UnixProcessExists(standIn); }, 10000)) << "the stand-in still runs";
    EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
        << folder << " is left behind";
}

}  // namespace
